#include "render/QvImageReadAhead.h"

#include <QFileInfo>
#include <QtConcurrent>
#include <algorithm>

namespace {
// The flips of the images read ahead: the spheres', which all images but the ring's need.
const Qt::Orientations kReadFlips = Qt::Vertical;
// How many images are read, or being read, ahead of their use at most, the largest among them
// while it is: enough to keep the two threads that read them busy, few enough that the memory each
// image gives back once its texture is made is taken up by the next one read rather than touched
// afresh (6,000 page faults fewer before the first frame at 1920x1080, against reading them all
// at once).
const int kReadAhead = 4;
} // namespace

QvImageReadAhead &QvImageReadAhead::ofProcess()
{
    static QvImageReadAhead readAhead;
    return readAhead;
}

QvImageReadAhead::QvImageReadAhead()
    : bStarted(false)
{
}

void QvImageReadAhead::start(const QStringList &paths)
{
    if (bStarted)
        return;
    bStarted = true;
    QStringList queue = paths;
    queue.removeDuplicates();
    // The largest image takes longest to read: it is read from the start, beside the rest.
    const auto larger = [](const QString &a, const QString &b) { return QFileInfo(a).size() < QFileInfo(b).size(); };
    const auto largest = std::max_element(queue.begin(), queue.end(), larger);
    if (largest != queue.end())
        startReading(queue.takeAt(int(largest - queue.begin())));
    vQueued = queue;
    readNext();
}

void QvImageReadAhead::startReading(const QString &path)
{
    prefetched.insert(path, QtConcurrent::run(&QvImageReadAhead::read, path, kReadFlips));
}

// Up to kReadAhead read or being read and not yet taken.
void QvImageReadAhead::readNext()
{
    while (prefetched.size() < kReadAhead && !vQueued.isEmpty())
        startReading(vQueued.takeFirst());
}

QvMipLevels::Levels QvImageReadAhead::read(const QString &path, const Qt::Orientations &flips)
{
    return QvMipLevels::of(QImage(path), flips);
}

// Levels read ahead are mirrored as the spheres need them; asked for with other flips, they are
// mirrored once more by the difference.
QvMipLevels::Levels QvImageReadAhead::take(const QString &path, const Qt::Orientations &flips)
{
    if (vQueued.removeOne(path) || !prefetched.contains(path))
        return read(path, flips);
    QvMipLevels::Levels levels = prefetched.take(path).result();
    const Qt::Orientations difference(int(flips) ^ int(kReadFlips));
    if (difference) {
        for (QImage &level : levels)
            level = QvMipLevels::mirrored(std::move(level), difference);
    }
    return levels;
}
