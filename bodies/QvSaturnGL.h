#ifndef QVSATURNGL_H
#define QVSATURNGL_H

#include "bodies/QvPlanetGL.h"

#include <memory>

class QvRingGL;

// Saturn with its ring, which lies in the planet's equatorial plane and turns with it.
class QvSaturnGL : public QvPlanetGL
{
    Q_OBJECT

public:
    explicit QvSaturnGL(QvScene *scene);
    ~QvSaturnGL() override;

    void loadTexture() override;
    QStringList getTextureFiles() const override; // the planet's, then the ring's
    float getReach() const override; // the ring's outer edge

    QvRingGL *getRing() const;

protected:
    void drawTurningWithBody() override;

private:
    std::unique_ptr<QvRingGL> pRing;
};

#endif
