#include "history/ChangeScope.h"

#include "history/DesignHistory.h"
#include "history/PinnedFile.h"
#include "platform/rules/ItemNames.h"

#include <QObject>

struct ChangeScope::State {
    DesignHistory *history = nullptr;
    QString command;
    Undo undo = Undo::Offered;
    ChangeRecorder::Kept kept;
    bool committed = false;
};

ChangeScope::ChangeScope(DesignHistory &history, const QString &command, Undo undo)
    : d(std::make_shared<State>())
{
    d->history = &history;
    d->command = command;
    d->undo = undo;
}

QString ChangeScope::command() const
{
    return d->command;
}

void ChangeScope::keep(const QString &path)
{
    const ChangeRecorder::Kept kept = d->history->recorder().keep(path);
    if (d->kept.design.isEmpty() || d->kept.design != kept.design) {
        d->kept = kept;
        return;
    }
    // A second file of the same design: both are kept.
    for (const auto &pinned : kept.pinned) {
        d->kept.pinned.removeIf([&pinned](const auto &other) { return other->path() == pinned->path(); });
        d->kept.pinned.append(pinned);
    }
    if (!kept.before.isEmpty())
        d->kept.before = kept.before;
}

void ChangeScope::keepThen(const QString &path, QObject *context, const std::function<void()> &then)
{
    const std::shared_ptr<State> state = d;
    state->history->recorder().keepThen(path, context, [state, then](const ChangeRecorder::Kept &kept) {
        state->kept = kept;
        then();
    });
}

void ChangeScope::commit(const QString &item, const QString &itemAfter, const QStringList &alsoMade)
{
    if (d->committed)
        return;
    d->committed = true;
    const QString designBefore = d->kept.design.isEmpty() ? ItemNames::designHolding(item) : d->kept.design;
    const QString designAfter = itemAfter.isEmpty() || ItemNames::designHolding(itemAfter).isEmpty()
        ? designBefore
        : ItemNames::designHolding(itemAfter);
    if (designBefore.isEmpty())
        return;
    const quint64 ticket = d->history->recorder().recordAfter(
        itemAfter.isEmpty() ? designBefore : itemAfter, d->kept, d->command, alsoMade);
    // What was kept is the recording's now.
    d->kept = {};
    if (ticket == 0 || d->undo == Undo::NotOffered)
        return;
    d->history->undo().push({ .command = d->command,
        .item = item,
        .itemAfter = itemAfter,
        .before = designBefore,
        .after = designAfter,
        .ticket = ticket,
        .designGone = itemAfter.isEmpty() && item == designBefore });
}

void ChangeScope::commitCopy(const QString &source, const QString &copy)
{
    if (d->committed)
        return;
    d->committed = true;
    const quint64 ticket = d->history->recorder().recordCopy(source, copy, d->command);
    if (ticket != 0 && d->undo == Undo::Offered)
        d->history->undo().push({ .command = d->command,
            .item = copy,
            .itemAfter = copy,
            .before = copy,
            .after = copy,
            .ticket = ticket,
            .duplicate = true });
}
