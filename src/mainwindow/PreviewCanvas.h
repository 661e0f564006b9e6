#pragma once

#include "platform/Picture.h"

#include <QList>
#include <QUrl>
#include <QWidget>

// The preview: paints its picture centred, shrunk to fit when it is larger
// than the canvas, on black when it is the splash; or, instead of a picture,
// a short message saying why there is none. Picture files dropped on it are
// handed on through DropObject.
class PreviewCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewCanvas(QWidget *parent = nullptr);

    Picture picture() const { return m_picture; }
    QString message() const { return m_message; }

    // Whether a drag carrying these addresses may be dropped: its first local
    // file is of the file type "image".
    static bool acceptsDrop(const QList<QUrl> &urls);

Q_SIGNALS:
    void resized(QSize size);
    void DropObject(const QList<QUrl> &urls);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Only the preview side changes what is shown (the picture, or none and
    // a message), so no caller can bypass its dropping of pending decodes.
    friend class PreviewSide;
    void setPicture(const Picture &picture, const QString &message = QString());

    Picture m_picture;
    QString m_message;
};
