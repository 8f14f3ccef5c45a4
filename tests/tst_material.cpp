/*
 * Compares QvMaterial with expected values written out here, first through its getters and then
 * through what OpenGL reports after apply(). Both sides are brought into the same Entry form, by
 * entryOf for the object and by entryInOpenGL for the context, so that one QCOMPARE covers name,
 * colours and shininess. initTestCase has to succeed first: it shows the window whose context the
 * materials use, and cleanupTestCase releases it after the last test.
 */
#include "harness/GuiTestMain.h"
#include "render/QvMaterial.h"

#include <QOpenGLContext>
#include <QOpenGLWindow>
#include <QScopedPointer>
#include <QtTest>
#include <qopengl.h>

namespace {

// One row of the material table as a test expects it.
struct Entry
{
    QString name;
    QVector<float> ambient;  // RGBA
    QVector<float> diffuse;  // RGBA
    QVector<float> specular; // RGBA
    float shininess = 0.0f;

    // Exact float comparison, without tolerance: the constants below have to yield the same floats
    // as the table, and OpenGL has to return the very values it was given.
    bool operator==(const Entry &other) const
    {
        return name == other.name && ambient == other.ambient && diffuse == other.diffuse
               && specular == other.specular && shininess == other.shininess;
    }
};

// Used for failure messages. QString::number prints six significant digits, so 0.50980392 appears
// as 0.509804 and two unequal entries can look alike in the output.
QString toText(const QVector<float> &values)
{
    QStringList texts;
    for (float value : values)
        texts.append(QString::number(double(value)));
    return texts.join(QStringLiteral(", "));
}

// QCOMPARE finds this overload through Entry's namespace and frees the returned array itself.
// Shininess has its own arg() call because the form with several arguments takes strings only.
char *toString(const Entry &entry)
{
    return QTest::toString(QStringLiteral("%1 (%2 | %3 | %4 | %5)")
                               .arg(entry.name, toText(entry.ambient), toText(entry.diffuse),
                                    toText(entry.specular))
                               .arg(double(entry.shininess)));
}

QVector<float> rgba(const float *values)
{
    return QVector<float>(values, values + 4);
}

Entry entryOf(const QvMaterial &material)
{
    return {material.getName(), rgba(material.getAmbient()), rgba(material.getDiffuse()),
            rgba(material.getSpecular()), material.getShininess()};
}

// What the current OpenGL context holds for one face.
Entry entryInOpenGL(GLenum face, const QString &name)
{
    GLfloat ambient[4];
    GLfloat diffuse[4];
    GLfloat specular[4];
    GLfloat shininess = 0.0f;
    glGetMaterialfv(face, GL_AMBIENT, ambient);
    glGetMaterialfv(face, GL_DIFFUSE, diffuse);
    glGetMaterialfv(face, GL_SPECULAR, specular);
    glGetMaterialfv(face, GL_SHININESS, &shininess);
    return {name, rgba(ambient), rgba(diffuse), rgba(specular), shininess};
}

const Entry kChromeOfTheViews{"Chrome", {0.5f, 0.5f, 0.5f, 1.0f}, {0.6f, 0.6f, 0.6f, 1.0f},
                              {0.8f, 0.8f, 0.8f, 1.0f}, 75.0f};
const Entry kBrass{"Brass", {0.329412f, 0.223529f, 0.027451f, 1.0f},
                   {0.780392f, 0.568627f, 0.113725f, 1.0f},
                   {0.992157f, 0.941176f, 0.807843f, 1.0f}, 27.8974f};
const Entry kBronze1{"Bronze 1", {0.2125f, 0.1275f, 0.054f, 1.0f}, {0.714f, 0.4284f, 0.18144f, 1.0f},
                     {0.393548f, 0.271906f, 0.166721f, 1.0f}, 25.6f};
const Entry kChrome3{"Chrome", {0.25f, 0.25f, 0.25f, 1.0f}, {0.4f, 0.4f, 0.4f, 1.0f},
                     {0.774597f, 0.774597f, 0.774597f, 1.0f}, 76.8f};
const Entry kEmerald{"Emerald", {0.0215f, 0.1745f, 0.0215f, 0.55f},
                     {0.07568f, 0.61424f, 0.07568f, 0.55f}, {0.633f, 0.727811f, 0.633f, 0.55f}, 76.8f};
const Entry kPlastic19{"Plastic", {0.0f, 0.1f, 0.06f, 1.0f}, {0.0f, 0.50980392f, 0.50980392f, 1.0f},
                       {0.50196078f, 0.50196078f, 0.50196078f, 1.0f}, 32.0f};
const Entry kRubber31{"Rubber", {0.05f, 0.05f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.4f, 1.0f},
                      {0.7f, 0.7f, 0.4f, 1.0f}, 10.0f};

} // namespace

// Lets Entry be a column type for addColumn and QFETCH; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Entry)

// The table of named materials: which entry an index selects, and what reaches OpenGL.
class TestMaterial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void newMaterialHoldsBrass();
    void selectsByIndex_data();
    void selectsByIndex();
    void applyLoadsBothFaces_data();
    void applyLoadsBothFaces();

private:
    QScopedPointer<QOpenGLWindow> view; // owns the context the material is applied to
};

void TestMaterial::initTestCase()
{
    view.reset(new QOpenGLWindow);
    view->resize(64, 64);
    view->show();
    // A QOpenGLWindow gets its context once it is exposed; until then isValid() returns false.
    QVERIFY(QTest::qWaitForWindowExposed(view.data()));
    QVERIFY(view->isValid());
}

void TestMaterial::cleanupTestCase()
{
    view.reset();
}

void TestMaterial::newMaterialHoldsBrass()
{
    const QvMaterial material(view.data());
    QCOMPARE(material.getIndex(), 0);
    QCOMPARE(entryOf(material), kBrass);
}

void TestMaterial::selectsByIndex_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("reduced");
    QTest::addColumn<Entry>("expected");

    // Entry 11 is selected beforehand because a new material already holds Brass: starting from
    // that, a select(0) that did nothing would go unnoticed.
    QTest::newRow("0 is Brass") << 11 << 0 << 0 << kBrass;
    QTest::newRow("-1 is the views' grey Chrome") << 0 << -1 << -1 << kChromeOfTheViews;
    QTest::newRow("1 is Bronze 1") << 0 << 1 << 1 << kBronze1;
    QTest::newRow("3 is the other Chrome") << -1 << 3 << 3 << kChrome3;
    QTest::newRow("19 is one of the Plastics") << 0 << 19 << 19 << kPlastic19;
    QTest::newRow("31 is the last Rubber") << 0 << 31 << 31 << kRubber31;
    QTest::newRow("32 wraps to Brass") << 11 << 32 << 0 << kBrass;
    QTest::newRow("33 wraps to Bronze 1") << 0 << 33 << 1 << kBronze1;
    QTest::newRow("63 wraps to entry 31") << 0 << 63 << 31 << kRubber31;
    // The expected indices agree with C++'s remainder by 32, which keeps the sign: -33 gives -1,
    // 63 gives 31 and -2 stays -2.
    QTest::newRow("-33 is the views' Chrome") << 0 << -33 << -1 << kChromeOfTheViews;
    // Index and values part here: getIndex() reports -2 while the colours remain those of the
    // entry selected before.
    QTest::newRow("-2 names no entry: Emerald stays") << 11 << -2 << -2 << kEmerald;
    QTest::newRow("-2 names no entry: the views' Chrome stays") << -1 << -2 << -2 << kChromeOfTheViews;
    QTest::newRow("-31 names no entry: Brass stays") << 0 << -31 << -31 << kBrass;
}

void TestMaterial::selectsByIndex()
{
    QFETCH(int, before);
    QFETCH(int, index);
    QFETCH(int, reduced);
    QFETCH(Entry, expected);

    QvMaterial material(view.data());
    material.select(before);
    QCOMPARE(material.select(index), reduced);
    QCOMPARE(material.getIndex(), reduced);
    QCOMPARE(entryOf(material), expected);
}

void TestMaterial::applyLoadsBothFaces_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<Entry>("expected");

    QTest::newRow("-1, the views' Chrome") << -1 << kChromeOfTheViews;
    QTest::newRow("0, Brass") << 0 << kBrass;
    QTest::newRow("11, translucent Emerald") << 11 << kEmerald;
    QTest::newRow("31, Rubber") << 31 << kRubber31;
}

void TestMaterial::applyLoadsBothFaces()
{
    QFETCH(int, index);
    QFETCH(Entry, expected);

    QvMaterial material(view.data());
    material.select(index);
    material.apply();

    // The test does not make the context current itself; apply() has to leave it so, and the
    // OpenGL queries below depend on it.
    QCOMPARE(QOpenGLContext::currentContext(), view->context());
    QCOMPARE(entryInOpenGL(GL_FRONT, expected.name), expected);
    QCOMPARE(entryInOpenGL(GL_BACK, expected.name), expected);
    GLfloat emission[4];
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    QCOMPARE(rgba(emission), (QVector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
    // With colour material enabled, later glColor calls would overwrite some of the material
    // values just loaded.
    QVERIFY(!glIsEnabled(GL_COLOR_MATERIAL));
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
    // Releases the context so that the next row does not find it current already.
    view->doneCurrent();
}

TELLORIN_GUI_TEST_MAIN(TestMaterial)
#include "tst_material.moc"
