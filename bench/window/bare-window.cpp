// The reference for the editor's start: a bare Qt Widgets main window, shown
// and painted, with nothing of the editor's own.
//
//   rigwell-bare-window [Qt options such as -qwindowgeometry 1600x1000+0+0]

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1600, 1000);
    window.show();
    return app.exec();
}
