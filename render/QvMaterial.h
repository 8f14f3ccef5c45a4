#ifndef QVMATERIAL_H
#define QVMATERIAL_H

#include <QString>

class QOpenGLWindow;

// One named OpenGL surface material, chosen by number from a built-in table of 33 entries
// (indices -1 to 31), applied to the context of one view.
class QvMaterial
{
public:
    explicit QvMaterial(QOpenGLWindow *window);

    // Reduces index by the table size (the remainder keeps the dividend's sign) and loads that
    // entry; a remainder of -2 to -31 names no entry and leaves the previous values in place.
    int select(const int &index);
    // Loads the current values into the view's context, front and back faces alike.
    void apply();

    int getIndex() const;
    QString getName() const;
    const float *getAmbient() const;
    const float *getDiffuse() const;
    const float *getSpecular() const;
    float getShininess() const;

private:
    int iCount;         // entries counted from 0: the divisor that maps any index into the table
    float fAmbient[4];  // RGBA reflectance
    float fDiffuse[4];  // RGBA reflectance
    float fSpecular[4]; // RGBA reflectance
    float fShininess;   // specular exponent, 0 to 128
    int iIndex;
    QString sName;
    QOpenGLWindow *pWindow; // not owned
};

#endif
