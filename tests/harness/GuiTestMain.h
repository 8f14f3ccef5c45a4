#ifndef GUITESTMAIN_H
#define GUITESTMAIN_H

#include "harness/XServer.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

// The main() of an in-process GUI test: starts a private one-screen Xvfb (1920x1080, 96 dpi,
// GLX through Mesa's llvmpipe) before the QApplication exists, points Qt's xcb platform at it,
// registers the texture resources (the library is static, so nothing else pulls them in),
// shares OpenGL objects between all contexts as the program does,
// runs the test class and stops the server at the end.
//
//     TELLORIN_GUI_TEST_MAIN(TestView)
//     #include "tst_view.moc"
#define TELLORIN_GUI_TEST_MAIN(TestClass) TELLORIN_GUI_TEST_MAIN_ON(TestClass, QSize(1920, 1080))

// The same on a screen of the given size.
#define TELLORIN_GUI_TEST_MAIN_ON(TestClass, screenSize)                                 \
    int main(int argc, char *argv[])                                                     \
    {                                                                                    \
        XServer server;                                                                  \
        if (!server.startOneScreen(screenSize)) {                                        \
            std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));              \
            return 1;                                                                    \
        }                                                                                \
        qputenv("DISPLAY", server.display().toLocal8Bit());                              \
        qputenv("QT_QPA_PLATFORM", "xcb");                                               \
        Q_INIT_RESOURCE(textures);                                                       \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                      \
        QApplication application(argc, argv);                                            \
        TestClass test;                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                       \
        return QTest::qExec(&test, argc, argv);                                          \
    }

#endif
