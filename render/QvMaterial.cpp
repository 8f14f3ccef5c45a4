/*
 * Keeps a constant table of surface materials and copies one entry at a time into the object, from
 * where it is sent to OpenGL's fixed-function lighting. Choosing and sending are separate steps:
 * select only changes members and needs no context, while apply makes the window's context current
 * and uploads whatever was copied last. A new selection therefore shows only after another apply.
 * The getters read the same members, so they report the selection even before it has been
 * uploaded.
 */
#include "render/QvMaterial.h"

#include <QObject>
#include <QOpenGLWindow>
#include <qopengl.h>
#include <algorithm>
#include <iterator>

namespace {

// The rows of kMaterials are brace-initialised by position, so the order of these fields must
// match the order of the values in each row.
struct MaterialEntry
{
    // Untranslated source text, marked for the translation tools in the context "QObject"; select
    // looks it up through QObject::tr, whose context has to be the same.
    const char *name;
    float ambient[4];
    float diffuse[4];
    float specular[4];
    // OpenGL accepts exponents from 0 to 128 and rejects others with an error; the largest here is
    // 89.6.
    float shininess;
};

// Classic fixed-function material values, indexed -1 to 31 (entry k sits at k + 1).
const MaterialEntry kMaterials[] = {
    {QT_TRANSLATE_NOOP("QObject", "Chrome"), {0.5f, 0.5f, 0.5f, 1.0f}, {0.6f, 0.6f, 0.6f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}, 75.0f},
    {QT_TRANSLATE_NOOP("QObject", "Brass"), {0.329412f, 0.223529f, 0.027451f, 1.0f}, {0.780392f, 0.568627f, 0.113725f, 1.0f}, {0.992157f, 0.941176f, 0.807843f, 1.0f}, 27.8974f},
    {QT_TRANSLATE_NOOP("QObject", "Bronze 1"), {0.2125f, 0.1275f, 0.054f, 1.0f}, {0.714f, 0.4284f, 0.18144f, 1.0f}, {0.393548f, 0.271906f, 0.166721f, 1.0f}, 25.6f},
    {QT_TRANSLATE_NOOP("QObject", "Bronze 2"), {0.25f, 0.148f, 0.06475f, 1.0f}, {0.4f, 0.2368f, 0.1036f, 1.0f}, {0.774597f, 0.458561f, 0.200621f, 1.0f}, 76.8f},
    {QT_TRANSLATE_NOOP("QObject", "Chrome"), {0.25f, 0.25f, 0.25f, 1.0f}, {0.4f, 0.4f, 0.4f, 1.0f}, {0.774597f, 0.774597f, 0.774597f, 1.0f}, 76.8f},
    {QT_TRANSLATE_NOOP("QObject", "Copper 1"), {0.19125f, 0.0735f, 0.0225f, 1.0f}, {0.7038f, 0.27048f, 0.0828f, 1.0f}, {0.256777f, 0.137622f, 0.086014f, 1.0f}, 12.8f},
    {QT_TRANSLATE_NOOP("QObject", "Copper 2"), {0.2295f, 0.08825f, 0.0275f, 1.0f}, {0.5508f, 0.2118f, 0.066f, 1.0f}, {0.580594f, 0.223257f, 0.0695701f, 1.0f}, 52.7f},
    {QT_TRANSLATE_NOOP("QObject", "Gold 1"), {0.24725f, 0.1995f, 0.0745f, 1.0f}, {0.75164f, 0.60648f, 0.22648f, 1.0f}, {0.628281f, 0.555802f, 0.366065f, 1.0f}, 51.2f},
    {QT_TRANSLATE_NOOP("QObject", "Gold 2"), {0.24725f, 0.2245f, 0.0645f, 1.0f}, {0.34615f, 0.3143f, 0.0903f, 1.0f}, {0.797357f, 0.723991f, 0.208006f, 1.0f}, 51.2f},
    {QT_TRANSLATE_NOOP("QObject", "Tin"), {0.105882f, 0.058824f, 0.113725f, 1.0f}, {0.427451f, 0.470588f, 0.541176f, 1.0f}, {0.333333f, 0.333333f, 0.521569f, 1.0f}, 9.84615f},
    {QT_TRANSLATE_NOOP("QObject", "Silver 1"), {0.19225f, 0.19225f, 0.19225f, 1.0f}, {0.50754f, 0.50754f, 0.50754f, 1.0f}, {0.508273f, 0.508273f, 0.508273f, 1.0f}, 51.2f},
    {QT_TRANSLATE_NOOP("QObject", "Silver 2"), {0.23125f, 0.23125f, 0.23125f, 1.0f}, {0.2775f, 0.2775f, 0.2775f, 1.0f}, {0.773911f, 0.773911f, 0.773911f, 1.0f}, 89.6f},
    {QT_TRANSLATE_NOOP("QObject", "Emerald"), {0.0215f, 0.1745f, 0.0215f, 0.55f}, {0.07568f, 0.61424f, 0.07568f, 0.55f}, {0.633f, 0.727811f, 0.633f, 0.55f}, 76.8f},
    {QT_TRANSLATE_NOOP("QObject", "Jade"), {0.135f, 0.2225f, 0.1575f, 0.95f}, {0.54f, 0.89f, 0.63f, 0.95f}, {0.316228f, 0.316228f, 0.316228f, 0.95f}, 12.8f},
    {QT_TRANSLATE_NOOP("QObject", "Obsidian"), {0.05375f, 0.05f, 0.06625f, 0.82f}, {0.18275f, 0.17f, 0.22525f, 0.82f}, {0.332741f, 0.328634f, 0.346435f, 0.82f}, 38.4f},
    {QT_TRANSLATE_NOOP("QObject", "Perl"), {0.25f, 0.20725f, 0.20725f, 0.922f}, {1.0f, 0.829f, 0.829f, 0.922f}, {0.296648f, 0.296648f, 0.346435f, 0.922f}, 11.264f},
    {QT_TRANSLATE_NOOP("QObject", "Ruby"), {0.1745f, 0.01175f, 0.01175f, 0.55f}, {0.61424f, 0.04136f, 0.04136f, 0.55f}, {0.727811f, 0.626959f, 0.626959f, 0.55f}, 11.264f},
    {QT_TRANSLATE_NOOP("QObject", "Amethyst"), {0.01175f, 0.01175f, 0.1745f, 0.55f}, {0.04136f, 0.04136f, 0.61424f, 0.55f}, {0.626959f, 0.626959f, 0.727811f, 0.55f}, 11.264f},
    {QT_TRANSLATE_NOOP("QObject", "Turquoise"), {0.1f, 0.18725f, 0.1745f, 0.8f}, {0.396f, 0.74151f, 0.69102f, 0.8f}, {0.297254f, 0.30829f, 0.306678f, 0.8f}, 12.8f},
    {QT_TRANSLATE_NOOP("QObject", "Plastic"), {0.0f, 0.0f, 0.0f, 1.0f}, {0.01f, 0.01f, 0.01f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, 32.0f},
    {QT_TRANSLATE_NOOP("QObject", "Plastic"), {0.0f, 0.1f, 0.06f, 1.0f}, {0.0f, 0.50980392f, 0.50980392f, 1.0f}, {0.50196078f, 0.50196078f, 0.50196078f, 1.0f}, 32.0f},
    {QT_TRANSLATE_NOOP("QObject", "Plastic"), {0.0f, 0.0f, 0.0f, 1.0f}, {0.1f, 0.35f, 0.1f, 1.0f}, {0.45f, 0.55f, 0.45f, 1.0f}, 32.0f},
    {QT_TRANSLATE_NOOP("QObject", "Plastic"), {0.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.0f, 0.0f, 1.0f}, {0.7f, 0.6f, 0.6f, 1.0f}, 32.0f},
    {QT_TRANSLATE_NOOP("QObject", "Plastic"), {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.5f, 1.0f}, {0.6f, 0.6f, 0.7f, 1.0f}, 32.0f},
    {QT_TRANSLATE_NOOP("QObject", "Plastic"), {0.0f, 0.0f, 0.0f, 1.0f}, {0.55f, 0.55f, 0.55f, 1.0f}, {0.7f, 0.7f, 0.7f, 1.0f}, 32.0f},
    {QT_TRANSLATE_NOOP("QObject", "Plastic"), {0.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.0f, 1.0f}, {0.6f, 0.6f, 0.5f, 1.0f}, 32.0f},
    {QT_TRANSLATE_NOOP("QObject", "Rubber"), {0.02f, 0.02f, 0.02f, 1.0f}, {0.01f, 0.01f, 0.01f, 1.0f}, {0.4f, 0.4f, 0.4f, 1.0f}, 10.0f},
    {QT_TRANSLATE_NOOP("QObject", "Rubber"), {0.0f, 0.05f, 0.05f, 1.0f}, {0.4f, 0.5f, 0.5f, 1.0f}, {0.04f, 0.7f, 0.7f, 1.0f}, 10.0f},
    {QT_TRANSLATE_NOOP("QObject", "Rubber"), {0.0f, 0.05f, 0.0f, 1.0f}, {0.4f, 0.5f, 0.4f, 1.0f}, {0.04f, 0.7f, 0.04f, 1.0f}, 10.0f},
    {QT_TRANSLATE_NOOP("QObject", "Rubber"), {0.05f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.4f, 0.4f, 1.0f}, {0.7f, 0.04f, 0.04f, 1.0f}, 10.0f},
    {QT_TRANSLATE_NOOP("QObject", "Rubber"), {0.0f, 0.0f, 0.05f, 1.0f}, {0.4f, 0.4f, 0.5f, 1.0f}, {0.04f, 0.04f, 0.7f, 1.0f}, 10.0f},
    {QT_TRANSLATE_NOOP("QObject", "Rubber"), {0.05f, 0.05f, 0.05f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, {0.7f, 0.7f, 0.7f, 1.0f}, 10.0f},
    {QT_TRANSLATE_NOOP("QObject", "Rubber"), {0.05f, 0.05f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.4f, 1.0f}, {0.7f, 0.7f, 0.4f, 1.0f}, 10.0f},
};
// Subtracted from an index to get its array position: -1 gives 0, and 31 gives 32, the last row.
const int kFirstIndex = -1; // index of kMaterials[0]

} // namespace

// The divisor is 32 although the table has 33 rows, because the row for -1 lies outside the cycle
// that non-negative indices run through. The window is only stored here, so no context is needed
// until apply.
QvMaterial::QvMaterial(QOpenGLWindow *window)
    : iCount(32)
    , fAmbient{}
    , fDiffuse{}
    , fSpecular{}
    , fShininess(0.0f)
    , iIndex(0)
    , pWindow(window)
{
    // Loads position 1, Brass, so the name and values are filled in from the start; iCount must
    // already be set, as select divides by it.
    select(0);
}

int QvMaterial::select(const int &index)
{
    // For example 32 gives 0 and 33 gives 1, while -1 stays -1 and -33 also becomes -1. This
    // remainder is what getIndex and the return value report, whether or not a row is loaded
    // below.
    iIndex = index % iCount;
    const int entry = iIndex - kFirstIndex;
    // C++ remainders can be negative: -2 gives position -1, which this test keeps from reading
    // before the array.
    if (entry >= 0 && entry < int(std::size(kMaterials))) {
        const MaterialEntry &material = kMaterials[entry];
        // Translated at the moment of selection, so after a change of language the name stays as
        // it was until the next select.
        sName = QObject::tr(material.name);
        std::copy(std::begin(material.ambient), std::end(material.ambient), fAmbient);
        std::copy(std::begin(material.diffuse), std::end(material.diffuse), fDiffuse);
        std::copy(std::begin(material.specular), std::end(material.specular), fSpecular);
        fShininess = material.shininess;
    }
    return iIndex;
}

void QvMaterial::apply()
{
    // glMaterial acts on whichever context is current, so this has to come first; the context is
    // left current afterwards.
    pWindow->makeCurrent();
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, fAmbient);
    // With lighting on, the alpha of the diffuse colour becomes the alpha of the lit surface, so
    // Emerald's 0.55 has an effect only where blending is enabled.
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, fDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, fSpecular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, fShininess);
}

int QvMaterial::getIndex() const { return iIndex; }
QString QvMaterial::getName() const { return sName; }
// Points at the object's own four floats, not a copy: the next select that loads a row changes
// what the caller sees, and the pointer must not outlive the object.
const float *QvMaterial::getAmbient() const { return fAmbient; }
const float *QvMaterial::getDiffuse() const { return fDiffuse; }
const float *QvMaterial::getSpecular() const { return fSpecular; }
float QvMaterial::getShininess() const { return fShininess; }
