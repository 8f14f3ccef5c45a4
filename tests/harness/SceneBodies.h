#ifndef SCENEBODIES_H
#define SCENEBODIES_H

#include "bodies/QvMoonGL.h"
#include "bodies/QvPlanetGL.h"
#include "bodies/QvStarsGL.h"
#include "render/QvScene.h"

#include <QString>

// A body of scene by the name a test gives it: the Sun and the planets by their own names, the
// Moon, and "Sphere" for the star-field sky; null for any other name.
inline QvPlanetGL *bodyNamed(const QvScene &scene, const QString &name)
{
    if (name == QLatin1String("Moon"))
        return scene.getMoon();
    if (name == QLatin1String("Sphere"))
        return scene.getStars();
    for (const QSharedPointer<QvPlanetGL> &planet : scene.getPlanets()) {
        if (planet->objectName() == name)
            return planet.data();
    }
    return nullptr;
}

#endif
