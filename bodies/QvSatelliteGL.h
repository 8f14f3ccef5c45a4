#ifndef QVSATELLITEGL_H
#define QVSATELLITEGL_H

#include "bodies/QvPlanetGL.h"

// A body that circles another body instead of the Sun. Its circle and its drawn path are centred
// on that body's position at the moment of the satellite's step, so the body it circles has to
// be stepped first.
class QvSatelliteGL : public QvPlanetGL
{
    Q_OBJECT

public:
    QvSatelliteGL(QvScene *scene, QvPlanetGL *planet, const BodyCatalogue::Row &row, const QString &textureFile);

    void updatePosition() override;

    QvPlanetGL *getPlanet() const;

private:
    QvPlanetGL *pPlanet; // the body circled; not owned
};

#endif
