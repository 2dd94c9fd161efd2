/*
 * Builds the stock-widget counterpart of the program's window for the start-up probe. The
 * constructor registers resources, sets the window's face and size, reads the two settings files
 * from the current directory and then walks MainWindowControls in order, making a Qt widget for
 * each control class, filling memos and lists from the settings and the ROM directory, and placing
 * it at its described geometry. Each control is filed under its name so later controls can name it
 * as their parent.
 */
#include "bench/StockWindow.h"

#include "bench/Baselines.h"
#include "bench/WindowFaces.h"

#include "Resources.h"
#include "ui/FormDescription.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include <string_view>

namespace qmel::bench {

namespace {

QString settingsText(const QString& fileName)
{
    QFile file(fileName);
    // A missing or unreadable file gives an empty string; otherwise the whole file is taken as it
    // is, in the local 8-bit encoding.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

QPixmap aboutPicture()
{
    // initResources is called in the constructor before any control asks for this picture.
    QImageReader reader(QStringLiteral(":/about.jpg"), "jpeg");
    return QPixmap::fromImage(reader.read());
}

}  // namespace

StockWindow::StockWindow()
{
    initResources();
    // Controls that set no face of their own take this one from the window.
    setFont(windowFace());
    setFixedSize(MainWindow.clientWidth, MainWindow.clientHeight);

    const QString emulatorDirectory = settingsText(QStringLiteral("QMel_DBoyPath.ini"));
    const QString romDirectory = settingsText(QStringLiteral("QMel_DBoyRoms.ini"));
    const std::string roms = romDirectory.toStdString();

    QHash<QString, QWidget*> byName;
    for (const ControlDescription& description : MainWindowControls) {
        const QString text = QString::fromUtf8(description.text);
        // An empty parent name means the window itself; otherwise the parent must appear earlier
        // in MainWindowControls, since only controls already made are in byName.
        QWidget* parent = description.parent[0] ? byName.value(QString::fromUtf8(description.parent)) : this;
        QWidget* control = nullptr;
        switch (description.controlClass) {
        case ControlClass::GroupBox:
            control = new QGroupBox(text, parent);
            break;
        case ControlClass::Image: {
            auto* picture = new QLabel(parent);
            picture->setPixmap(aboutPicture());
            control = picture;
            break;
        }
        case ControlClass::Memo: {
            auto* memo = new QPlainTextEdit(parent);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            const std::string_view name = description.name;
            // Memo3 shows the about text in the fixed-pitch face; Memo1 gets the emulator
            // directory and any other memo the ROM directory.
            if (name == "Memo3") {
                memo->setFont(fixedPitchFace());
                memo->setReadOnly(true);
                memo->setPlainText(QString::fromStdString(aboutText("\n")));
            } else {
                memo->setPlainText(name == "Memo1" ? emulatorDirectory : romDirectory);
            }
            control = memo;
            break;
        }
        case ControlClass::BitBtn:
            control = new QPushButton(text, parent);
            break;
        case ControlClass::Edit:
            control = new QLineEdit(text, parent);
            break;
        case ControlClass::DriveComboBox: {
            auto* drives = new QComboBox(parent);
            drives->addItem(QStringLiteral("/"));
            control = drives;
            break;
        }
        case ControlClass::DirectoryListBox: {
            auto* directories = new QListWidget(parent);
            directories->setUniformItemSizes(true);
            directories->addItem(QStringLiteral("/"));
            // The path's parts come after the root, then its subdirectories: a ROM directory of
            // /home/a/roms gives /, home, a, roms and then each subdirectory name.
            directories->addItems(romDirectory.split(QLatin1Char('/'), Qt::SkipEmptyParts));
            for (const std::string& name : subdirectoryNames(roms))
                directories->addItem(QString::fromStdString(name));
            control = directories;
            break;
        }
        case ControlClass::FileListBox: {
            auto* files = new QListWidget(parent);
            files->setUniformItemSizes(true);
            for (const std::string& name : matchingNames(roms, maskSuffixes(RomMask)))
                files->addItem(QString::fromStdString(name));
            // Kept so the probe can check the row count against startupRomFiles.
            fileRows_ = files->count();
            control = files;
            break;
        }
        case ControlClass::StatusBar: {
            auto* status = new QStatusBar(parent);
            // The system's status-bar face, as the program's bar has.
            status->setFont(QApplication::font("QStatusBar"));
            status->addWidget(new QLabel(QString::fromUtf8(StatusPanel0Text)));
            // The ready text takes the stretch, so it fills the bar beside the first panel.
            status->addWidget(new QLabel(QString::fromUtf8(StatusReadyText)), 1);
            control = status;
            break;
        }
        }
        control->setGeometry(description.left, description.top, description.width, description.height);
        byName.insert(QString::fromUtf8(description.name), control);
    }
}

}  // namespace qmel::bench
