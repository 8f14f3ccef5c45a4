#ifndef QVPLANETGL_H
#define QVPLANETGL_H

#include "bodies/BodyCatalogue.h"
#include "render/QvTextureStore.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector3D>
#include <memory>

struct GLUquadric;
class QImage;
class QOpenGLWindow;
class QvScene;
class QvCamera;
class QvOrbitGL;

// A drawn celestial body: a GLU sphere with one texture, spinning about its Z axis and carried
// round a circle about the origin (tilted about the X axis by its inclination), with the physical
// data the overlay prints. The concrete bodies take their row of the catalogue and the image
// file of their texture.
//
// A body belongs to its scene alone, which destroys it while the window's context still exists:
// it has no QObject parent, which would destroy it only after the window had let its context go.
//
// Units: distances of the data in AU, scene positions and sizes in scene units (1000 per AU),
// angles in degrees, periods in days, speeds in km/s, radii in km, masses in Earth masses.
class QvPlanetGL : public QObject
{
    Q_OBJECT

public:
    QvPlanetGL(QvScene *scene, const BodyCatalogue::Row &row, const QString &textureFile);
    ~QvPlanetGL() override;

    virtual void draw();
    // Makes the texture of the body's image file (setTextureFile). Needs the view's context current.
    virtual void loadTexture();
    // The image files whose textures loadTexture makes, in the order it asks for them.
    virtual QStringList getTextureFiles() const;
    virtual void updatePosition();

    // Records the sphere in the view's context, if that was not done yet; the first draw does it
    // otherwise. Needs the view's context current.
    void recordSphere();

    // One animation step, once per painted frame.
    void step();

    // The orbit radius becomes 1000 times the distance from the Sun. A null image (one that
    // could not be read) leaves the body without a texture, drawn plain; the orbit is sized
    // all the same. Needs the view's context current.
    void setTexture(const QImage &image);
    void setTexture(const QImage &image, const float &orbitRadius);
    // The same with the image of a file, whose texture every view of the process shares.
    void setTextureFile(const QString &path);
    void setTextureFile(const QString &path, const float &orbitRadius);

    // Looks at the body from the Sun's side, +Z up, from 2.9 display radii away.
    void aimCamera(QvCamera &camera) const;

    // Both angles are kept within (-360, 360]; other values are reduced on the way in.
    void setOrbitAngle(const float &orbitAngle);
    void setSpinAngle(const float &spinAngle);

    double getRadius() const;
    double getMass() const;
    double getAphelion() const;
    double getPerihelion() const;
    double getDistance() const;
    double getSemiMajorAxis() const;
    double getEccentricity() const;
    double getObliquity() const;
    double getOrbitalPeriod() const;
    double getOrbitalSpeed() const;
    QVector3D getPosition() const;
    float getSize() const;
    // How far from the centre anything of the body is drawn [scene units].
    virtual float getReach() const;
    QvOrbitGL *getOrbit() const;

    float getOrbitRadius() const;
    float getInclination() const;
    float getOrbitAngle() const;
    float getSpinAngle() const;
    float getSpinSpeed() const;
    int getSlices() const;
    bool hasTexture() const;

protected:
    // The point of the circle at the current orbit angle, tilted by the inclination, relative to
    // the circle's centre.
    QVector3D orbitOffset() const;
    void adoptTexture(const QvTextureStore::Texture &texture, const float &orbitRadius);
    void drawSphere();
    // What lies in the body's own frame, centred on it and turning with its spin, drawn in that
    // frame before the sphere: nothing but Saturn's ring.
    virtual void drawTurningWithBody();

    GLUquadric *pQuadric;
    // The sphere that gluSphere makes of the quadric, recorded once in the view's context and
    // replayed every frame: the same vertices, without recomputing them and handing them to the
    // driver one by one. 0 until the first draw.
    unsigned int uSphereList;
    QvTextureStore::Texture pTexture; // null until an image was read
    QOpenGLWindow *pWindow;   // the window whose context owns the GL objects; not owned

    bool bSeenFromOutside; // the sphere's faces turned away from the eye are hidden behind the rest
    const BodyCatalogue::Row figures; // the body's row of the catalogue, units and all
    const QString sTextureFile;       // the resource path of the body's image

    QVector3D vPosition; // centre of the sphere [scene units]
    float fOrbitRadius;  // [scene units]
    float fSpinAngle;    // [degrees]
    float fOrbitAngle;   // [degrees]
    std::unique_ptr<QvOrbitGL> pOrbit;

private:
    bool hasOrbit() const; // the Sun and the sky have no period and stay where they are
};

#endif
