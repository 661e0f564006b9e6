#include "mainwindow/PreviewSide.h"

#include "designs/rules/PictureCheck.h"
#include "mainwindow/PreviewCanvas.h"
#include "platform/FolderAccess.h"
#include "platform/Pictures.h"
#include "platform/rules/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QThreadPool>

PreviewSide::PreviewSide(PreviewCanvas *canvas, QObject *parent)
    : QObject(parent)
    , m_canvas(canvas)
{
    connect(m_canvas, &PreviewCanvas::resized, this, &PreviewSide::refit);
}

PreviewSide::~PreviewSide()
{
    // A decode still running would deliver to a preview that is gone.
    if (m_decoder) {
        m_decoder->clear();
        m_decoder->waitForDone();
    }
}

QThreadPool &PreviewSide::decoder()
{
    if (!m_decoder) {
        m_decoder = std::make_unique<QThreadPool>();
        m_decoder->setMaxThreadCount(1);
    }
    return *m_decoder;
}

bool PreviewSide::isDecoding() const
{
    return m_decoder && m_decoder->activeThreadCount() > 0;
}

Picture PreviewSide::picture() const
{
    return m_canvas->picture();
}

QString PreviewSide::message() const
{
    return m_canvas->message();
}

void PreviewSide::paint(const Picture &picture, const QString &message)
{
    m_canvas->setPicture(picture, message);
}

void PreviewSide::show(const Picture &picture, const QString &message)
{
    ++m_generation;
    if (m_decoder)
        m_decoder->clear();
    m_request = {};
    m_shown = {};
    paint(picture, message);
}

void PreviewSide::showPictureFile(
    const QString &path, qint64 decodeCost, const Picture &fallback, bool isItem)
{
    request({ path, fallback, isItem }, decodeCost, false);
}

void PreviewSide::request(const Request &request, qint64 decodeCost, bool keepShown)
{
    if (!keepShown)
        show(nullptr);
    const quint64 generation = ++m_generation;
    if (m_decoder)
        m_decoder->clear();
    m_request = request;
    const QSize canvas = m_canvas->size();
    if (decodeCost <= PictureCheck::quickDecodeCost) {
        decoded(generation, PreviewPicture::load(request.path, canvas));
        return;
    }
    if (!keepShown)
        paint(nullptr, tr("Loading the picture…"));
    const QPointer<PreviewSide> side(this);
    const QString path = request.path;
    decoder().start([side, generation, path, canvas] {
        const PreviewPicture picture = PreviewPicture::load(path, canvas);
        QMetaObject::invokeMethod(
            side,
            [side, generation, picture] {
                if (side)
                    side->decoded(generation, picture);
            },
            Qt::QueuedConnection);
    });
}

void PreviewSide::decoded(quint64 generation, const PreviewPicture &picture)
{
    if (generation != m_generation)
        return; // a later selection has taken the preview
    m_shown = picture;
    if (picture.picture) {
        paint(picture.picture);
        return;
    }
    if (m_request.fallback) {
        paint(m_request.fallback);
        return;
    }
    paint(nullptr, picture.reason);
    if (m_request.isItem && picture.verdict == PictureCheck::Verdict::Damaged)
        Q_EMIT itemPictureDamaged();
}

void PreviewSide::refit()
{
    if (m_request.path.isEmpty() || !m_shown.needsRefit(m_canvas->size()))
        return;
    const PictureCheck::Header header = PictureCheck::examine(m_request.path);
    if (header.verdict == PictureCheck::Verdict::Picture)
        request(m_request, header.decodeCost, true);
}

void PreviewSide::setSizeText(const QString &text)
{
    if (m_sizeLabel)
        m_sizeLabel->setText(text);
}

bool PreviewSide::showPictureItem(const QString &path, const QString &prefix)
{
    // Only the header is read here: a picture too large to decode, or not a
    // regular file at all, is never handed to a decoder.
    const PictureCheck::Header header = PictureCheck::examine(path);
    if (header.verdict == PictureCheck::Verdict::NotAPicture)
        return false;
    const QString sizeText = QStringLiteral("%1 x %2").arg(header.size.width()).arg(header.size.height());
    setSizeText(prefix + sizeText + linkNote(path));
    if (header.verdict != PictureCheck::Verdict::Picture) {
        show(nullptr, PictureCheck::reason(header));
        return true;
    }
    showPictureFile(path, header.decodeCost, nullptr, !prefix.isNull());
    return true;
}

void PreviewSide::applyThumbnailChoice(const QString &design)
{
    // A thumbnail that is not a regular file (a FIFO, say) is no thumbnail.
    const QString tiff = design + QStringLiteral("/thumbnail.tiff");
    const QString png = design + QStringLiteral("/thumbnail.png");
    const bool hasTiff = RegularFile::isRegular(tiff);
    if (!hasTiff && !RegularFile::isRegular(png)) {
        show(Pictures::folderLRG());
        return;
    }
    const QString path = hasTiff ? tiff : png;
    const PictureCheck::Header header = PictureCheck::examine(path);
    if (header.verdict == PictureCheck::Verdict::Picture) {
        showPictureFile(path, header.decodeCost, hasTiff ? nullptr : Pictures::folderLRG(), false);
    } else if (!hasTiff && header.verdict == PictureCheck::Verdict::NotAPicture) {
        show(Pictures::folderLRG());
    } else {
        show(nullptr, PictureCheck::reason(header));
    }
}

bool PreviewSide::showDesignThumbnail(bool designName, const QFileInfo &item)
{
    if (!designName || !item.isDir())
        return false;
    setSizeText(linkNote(item.filePath()));
    const QString problem = FolderAccess::readProblem(item.filePath());
    if (!problem.isEmpty())
        show(nullptr, problem);
    else
        applyThumbnailChoice(item.filePath());
    return true;
}

QString PreviewSide::linkNote(const QString &path)
{
    const QFileInfo item(path);
    if (!item.isSymLink())
        return {};
    return tr(" (link to %1)").arg(QDir::toNativeSeparators(item.symLinkTarget()));
}
