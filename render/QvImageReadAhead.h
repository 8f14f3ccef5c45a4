#ifndef QVIMAGEREADAHEAD_H
#define QVIMAGEREADAHEAD_H

#include "render/QvMipLevels.h"

#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>

// The texture images of the first view, read and made into mipmap levels (QvMipLevels) on worker
// threads ahead of their first use, so that this work overlaps the start-up of the windows.
//
// The largest is read from the start; of the others a few at a time are read ahead, the next
// once a texture was made of one taken (readNext). Each is taken once, by the first take of its
// path; one asked for before its turn is read then. All calls come from the GUI thread.
class QvImageReadAhead
{
public:
    // The one read-ahead of the process: only the first view's images are read ahead, and whatever
    // view asks first for one of them takes it.
    static QvImageReadAhead &ofProcess();

    QvImageReadAhead(const QvImageReadAhead &) = delete;
    QvImageReadAhead &operator=(const QvImageReadAhead &) = delete;

    // Starts reading the images at paths, in the order they will first be asked for. Only the
    // first call reads ahead.
    void start(const QStringList &paths);
    // The levels of the image at path mirrored as flips say, read ahead or, if it was not, read
    // now; no levels if it cannot be read.
    QvMipLevels::Levels take(const QString &path, const Qt::Orientations &flips);
    // Reads ahead the next images in the queue: called once the levels taken last are freed,
    // whose memory the next image then takes up.
    void readNext();

private:
    QvImageReadAhead();

    void startReading(const QString &path);
    static QvMipLevels::Levels read(const QString &path, const Qt::Orientations &flips);

    bool bStarted;
    // Images being read or read, not yet taken, by path.
    QHash<QString, QFuture<QvMipLevels::Levels>> prefetched;
    // Images to read ahead next, in the order of their first use.
    QStringList vQueued;
};

#endif
