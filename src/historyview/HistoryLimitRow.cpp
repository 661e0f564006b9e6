#include "historyview/HistoryLimitRow.h"

#include "history/HistorySettingsFile.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

HistoryLimitRow::HistoryLimitRow(ChangeRecorder &recorder, QWidget *parent)
    : QWidget(parent)
    , m_recorder(recorder)
{
    const HistorySettings settings = HistorySettingsFile::load();
    m_keep = new QCheckBox(tr("Keep a history of changes"), this);
    m_keep->setObjectName(QStringLiteral("KeepHistory"));
    m_keep->setChecked(settings.keep);
    m_limit = new QSpinBox(this);
    m_limit->setObjectName(QStringLiteral("HistoryLimit"));
    m_limit->setRange(HistorySettings::smallestLimitMiB, HistorySettings::largestLimitMiB);
    m_limit->setSuffix(tr(" MB"));
    m_limit->setValue(settings.limitMiB);
    m_limit->setEnabled(settings.keep);
    auto *label = new QLabel(tr("using at most"), this);
    label->setBuddy(m_limit);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_keep);
    layout->addWidget(label);
    layout->addWidget(m_limit);
    layout->addStretch(1);
    connect(m_keep, &QCheckBox::toggled, this, &HistoryLimitRow::changed);
    // Saved once the value is set, not at each digit typed.
    m_limit->setKeyboardTracking(false);
    connect(m_limit, &QSpinBox::valueChanged, this, &HistoryLimitRow::changed);
}

void HistoryLimitRow::changed()
{
    m_limit->setEnabled(m_keep->isChecked());
    HistorySettings settings;
    settings.keep = m_keep->isChecked();
    settings.limitMiB = m_limit->value();
    HistorySettingsFile::save(settings);
    HistorySettingsFile::apply(settings, m_recorder);
}
