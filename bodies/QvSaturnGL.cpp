#include "bodies/QvSaturnGL.h"

#include "bodies/QvRingGL.h"

namespace {
const float kRingInnerGap = 10.0f;  // from the sphere's surface to the ring's inner edge [scene units]
const float kRingOuterGap = 100.0f; // from the sphere's surface to the ring's outer edge [scene units]
const char kRingTexture[] = ":/texture/saturnring.jpg";
} // namespace

QvSaturnGL::QvSaturnGL(QvScene *scene)
    : QvPlanetGL(scene, BodyCatalogue::saturn, QStringLiteral(":/texture/saturn.jpg"))
    , pRing(new QvRingGL(scene))
{
    setObjectName(QStringLiteral("Saturn"));
    pRing->setInnerRadius(getSize() + kRingInnerGap);
    pRing->setOuterRadius(getSize() + kRingOuterGap);
}

QvSaturnGL::~QvSaturnGL() = default;

void QvSaturnGL::drawTurningWithBody()
{
    pRing->draw();
}

void QvSaturnGL::loadTexture()
{
    QvPlanetGL::loadTexture();
    pRing->setTextureFile(QString::fromLatin1(kRingTexture));
}

QStringList QvSaturnGL::getTextureFiles() const
{
    return QvPlanetGL::getTextureFiles() << QString::fromLatin1(kRingTexture);
}

float QvSaturnGL::getReach() const { return pRing->getOuterRadius(); }
QvRingGL *QvSaturnGL::getRing() const { return pRing.get(); }
