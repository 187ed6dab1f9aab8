// A Qt Widgets hello-world, the yardstick of bench/startup.sh: one label, shown, exec().
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label("Hello, world");
    label.setWindowTitle("hello");
    label.show();
    return app.exec();
}
