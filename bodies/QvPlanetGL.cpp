#include "bodies/QvPlanetGL.h"

#include "bodies/QvOrbitGL.h"
#include "bodies/TextureBinding.h"
#include "render/Pi.h"
#include "render/QvCamera.h"
#include "render/QvScene.h"

#include <QImage>
#include <QOpenGLTexture>
#include <QOpenGLWindow>
#include <QQuaternion>
#include <qopengl.h>
#include <GL/glu.h>
#include <cmath>
#include <cstdlib>

namespace {

const float kAngleSpan = 360.0f;       // [degrees]
const float kStepScale = 300.0f;       // orbit step [degrees] = this / period [days]
const float kCameraDistance = 2.9f;    // close-up eye distance [display radii]
const float kScenePerAu = 1000.0f;     // [scene units per AU]
// GLU's sphere puts t = 0 at the -Z pole: flipped upside down, the image's top row lands at +Z.
const Qt::Orientations kSphereFlip = Qt::Vertical;

// Angles that grew without bound in single precision would lose each step to rounding after
// about 2^24 steps (every body stops; speeds drift within a day). fmod is exact, so the reduced
// angle places the body exactly where the unreduced one would in real arithmetic.
float reducedAngle(const float &angle)
{
    return std::fmod(angle, kAngleSpan);
}

} // namespace

QvPlanetGL::QvPlanetGL(QvScene *scene, const BodyCatalogue::Row &row, const QString &textureFile)
    : pQuadric(gluNewQuadric())
    , uSphereList(0)
    , pWindow(scene->getWindow())
    , bSeenFromOutside(true)
    , figures(row)
    , sTextureFile(textureFile)
    , fOrbitRadius(0.0f)
    , fSpinAngle(0.0f)
    , fOrbitAngle(float(std::rand() % 360))
    , pOrbit(new QvOrbitGL)
{
    setObjectName(QStringLiteral("Sphere"));
    gluQuadricDrawStyle(pQuadric, GLU_FILL);
    gluQuadricNormals(pQuadric, GLU_SMOOTH);
    gluQuadricOrientation(pQuadric, GLU_OUTSIDE);
    gluQuadricTexture(pQuadric, GL_TRUE);
    // The body's circle and its drawn path tilt alike, so the body rides on its line.
    pOrbit->setInclination(figures.fInclination);
    QvPlanetGL::updatePosition();
}

QvPlanetGL::~QvPlanetGL()
{
    pWindow->makeCurrent();
    if (uSphereList)
        glDeleteLists(uSphereList, 1);
    gluDeleteQuadric(pQuadric);
    pTexture.reset();
}

void QvPlanetGL::draw()
{
    glPushMatrix();
    glTranslatef(vPosition.x(), vPosition.y(), vPosition.z());
    glRotatef(fSpinAngle, 0.0f, 0.0f, 1.0f);
    drawTurningWithBody();
    const TextureBinding binding(pTexture);
    // Seen from outside, every pixel of a closed sphere is covered once by a face turned towards
    // the eye and once by one turned away, which the depth test then hides: culling those changes
    // no pixel and spares llvmpipe setting up, binning and shading half the triangles.
    if (bSeenFromOutside)
        glEnable(GL_CULL_FACE);
    drawSphere();
    glDisable(GL_CULL_FACE);
    glPopMatrix();
}

void QvPlanetGL::drawTurningWithBody() {}

void QvPlanetGL::recordSphere()
{
    if (uSphereList)
        return;
    uSphereList = glGenLists(1);
    glNewList(uSphereList, GL_COMPILE);
    gluSphere(pQuadric, figures.fSize, figures.iSlices, figures.iSlices);
    glEndList();
}

void QvPlanetGL::drawSphere()
{
    recordSphere();
    glCallList(uSphereList);
}

void QvPlanetGL::loadTexture()
{
    setTextureFile(sTextureFile);
}

QStringList QvPlanetGL::getTextureFiles() const
{
    return {sTextureFile};
}

void QvPlanetGL::updatePosition()
{
    vPosition = orbitOffset();
}

void QvPlanetGL::step()
{
    // Only bodies with a period orbit and divide by it: the Sun and the sky have none.
    if (hasOrbit())
        fOrbitAngle = reducedAngle(fOrbitAngle - float(kStepScale / figures.dOrbitalPeriod));
    fSpinAngle = reducedAngle(fSpinAngle + figures.fSpinSpeed);
    updatePosition();
}

void QvPlanetGL::setTexture(const QImage &image)
{
    setTexture(image, float(kScenePerAu * figures.dDistance));
}

void QvPlanetGL::setTexture(const QImage &image, const float &orbitRadius)
{
    adoptTexture(QvTextureStore::fromImage(image, kSphereFlip), orbitRadius);
}

void QvPlanetGL::setTextureFile(const QString &path)
{
    setTextureFile(path, float(kScenePerAu * figures.dDistance));
}

void QvPlanetGL::setTextureFile(const QString &path, const float &orbitRadius)
{
    adoptTexture(QvTextureStore::fromFile(path, kSphereFlip), orbitRadius);
}

void QvPlanetGL::adoptTexture(const QvTextureStore::Texture &texture, const float &orbitRadius)
{
    pTexture = texture;
    fOrbitRadius = orbitRadius;
    pOrbit->setRadius(fOrbitRadius);
}

void QvPlanetGL::aimCamera(QvCamera &camera) const
{
    camera.setDistance(kCameraDistance * figures.fSize);
    camera.setTarget(vPosition);
    camera.setBack(QVector3D(1.0f, 0.0f, 0.0f));
    camera.setRight(QVector3D(0.0f, 1.0f, 0.0f));
    camera.setUp(QVector3D(0.0f, 0.0f, 1.0f));
    // Half a turn past the orbit angle puts the eye between the body and the Sun.
    camera.turnAboutUp(fOrbitAngle + 180.0f);
}

void QvPlanetGL::setOrbitAngle(const float &orbitAngle)
{
    fOrbitAngle = reducedAngle(orbitAngle);
}

void QvPlanetGL::setSpinAngle(const float &spinAngle)
{
    fSpinAngle = reducedAngle(spinAngle);
}

double QvPlanetGL::getRadius() const { return figures.dRadius; }
double QvPlanetGL::getMass() const { return figures.dMass; }
double QvPlanetGL::getAphelion() const { return figures.dAphelion; }
double QvPlanetGL::getPerihelion() const { return figures.dPerihelion; }
double QvPlanetGL::getDistance() const { return figures.dDistance; }
double QvPlanetGL::getSemiMajorAxis() const { return figures.dSemiMajorAxis; }
double QvPlanetGL::getEccentricity() const { return figures.dEccentricity; }
double QvPlanetGL::getObliquity() const { return figures.dObliquity; }
double QvPlanetGL::getOrbitalPeriod() const { return figures.dOrbitalPeriod; }
double QvPlanetGL::getOrbitalSpeed() const { return figures.dOrbitalSpeed; }
QVector3D QvPlanetGL::getPosition() const { return vPosition; }
float QvPlanetGL::getSize() const { return figures.fSize; }
float QvPlanetGL::getReach() const { return figures.fSize; }
QvOrbitGL *QvPlanetGL::getOrbit() const { return pOrbit.get(); }
float QvPlanetGL::getOrbitRadius() const { return fOrbitRadius; }
float QvPlanetGL::getInclination() const { return figures.fInclination; }
float QvPlanetGL::getOrbitAngle() const { return fOrbitAngle; }
float QvPlanetGL::getSpinAngle() const { return fSpinAngle; }
float QvPlanetGL::getSpinSpeed() const { return figures.fSpinSpeed; }
int QvPlanetGL::getSlices() const { return figures.iSlices; }
bool QvPlanetGL::hasTexture() const { return !pTexture.isNull(); }
bool QvPlanetGL::hasOrbit() const { return figures.dOrbitalPeriod > 0.0; }

QVector3D QvPlanetGL::orbitOffset() const
{
    const double theta = fOrbitAngle * kPi / 180.0;
    const QVector3D flat(float(fOrbitRadius * std::cos(theta)), float(fOrbitRadius * std::sin(theta)), 0.0f);
    return QQuaternion::fromAxisAndAngle(1.0f, 0.0f, 0.0f, figures.fInclination).rotatedVector(flat);
}
