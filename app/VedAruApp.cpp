#include "app/VedAruApp.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

CVedAruApp::CVedAruApp(std::string settingsFolder) : settings_(std::move(settingsFolder)) {}

void CVedAruApp::ApplyConsolePalette() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    const QColor face(212, 208, 200);
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(232, 230, 226));
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    palette.setColor(QPalette::Mid, QColor(160, 160, 160));
    palette.setColor(QPalette::Shadow, QColor(64, 64, 64));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(10, 36, 106));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    QApplication::setPalette(palette);
}

int CVedAruApp::Run() {
    settings_.Load();
    ApplyConsolePalette();
    QWidget console;
    console.setWindowTitle(QStringLiteral("Vesk Data Visualization Utility - SYSTEM IDLE"));
    console.show();
    return QApplication::exec();
}
