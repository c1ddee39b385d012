#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget console;
    console.setWindowTitle("Vesk Data Visualization Utility - SYSTEM IDLE");
    console.show();
    return app.exec();
}
