#pragma once

#include "mainwindow/PreviewPicture.h"
#include "platform/Picture.h"

#include <QObject>
#include <QString>

#include <memory>

class PreviewCanvas;
class QFileInfo;
class QLabel;
class QThreadPool;

// What the preview shows and the decodes that feed it. Every change of the
// canvas goes through here, so a decode still under way for an earlier
// selection can never land over a later one, and a larger canvas decodes the
// picture on show again at the new size.
class PreviewSide : public QObject
{
    Q_OBJECT

public:
    explicit PreviewSide(PreviewCanvas *canvas, QObject *parent = nullptr);
    ~PreviewSide() override;

    // Shows the picture (or none, with the message), dropping any decode
    // asked for earlier.
    void show(const Picture &picture, const QString &message = QString());
    // Decodes the picture file for the preview; a file too costly to decode
    // at once is decoded on a worker while "Loading" is shown. fallback is
    // shown when the file turns out no picture; isItem marks the file as the
    // selected row's own item (not a design's thumbnail).
    void showPictureFile(const QString &path, qint64 decodeCost, const Picture &fallback, bool isItem);

    // The label under the preview that gives a picture's size.
    void setSizeLabel(QLabel *label) { m_sizeLabel = label; }
    void setSizeText(const QString &text);
    // Shows the file with the prefix (and its size) when it is a picture by
    // its header: decoded, or a message saying why it cannot be; false when
    // it is not a picture at all. A null prefix marks a design's thumbnail.
    bool showPictureItem(const QString &path, const QString &prefix);
    // A design folder shows its thumbnail and no size; false for anything else.
    bool showDesignThumbnail(bool designName, const QFileInfo &item);
    // Text for the size label of a row that is a link ("", when it is not).
    static QString linkNote(const QString &path);

    Picture picture() const;
    QString message() const;
    // Whether a picture is being decoded away from the user interface.
    bool isDecoding() const;

Q_SIGNALS:
    // The selected item's picture data turned out damaged: it is no picture.
    void itemPictureDamaged();

private:
    struct Request {
        QString path;
        Picture fallback;
        bool isItem = false;
    };
    void request(const Request &request, qint64 decodeCost, bool keepShown);
    void decoded(quint64 generation, const PreviewPicture &picture);
    void refit();
    void paint(const Picture &picture, const QString &message = QString());
    QThreadPool &decoder();
    void applyThumbnailChoice(const QString &design);

    PreviewCanvas *m_canvas;
    QLabel *m_sizeLabel = nullptr;
    Request m_request;
    PreviewPicture m_shown;
    quint64 m_generation = 0;
    // One decode at a time, made when first needed; a newer selection drops
    // the queued ones and ignores the result of the one running.
    std::unique_ptr<QThreadPool> m_decoder;
};
