#include "ui/qt/FailureBox.h"

#include "core/FailureMessage.h"
#include "ui/qt/BoxFrame.h"
#include "ui/qt/QMel_Source.h"
#include "ui/qt/browser/ByteDisplay.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace qmel {

namespace {

// A message is shown as written: a file name may hold "<b>" or "&amp;".
// The box is made at least as wide as its caption needs.
void showMessageBox(const QString& caption, const QString& text, QWidget* parent, const char* objectName)
{
    // A title bar with the close button alone: a message box is neither
    // minimized nor maximized.
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    box.setObjectName(QString::fromLatin1(objectName));
    offerNeitherMinimizeNorMaximize(box);
    box.setTextFormat(Qt::PlainText);
    // The box sizes itself to its layout's minimum; a spacer across the
    // bottom row sets that minimum without touching the box's own widgets.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(captionWidthNeed(caption), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

}  // namespace

int captionWidthNeed(const QString& caption)
{
    // Title bars draw the caption bold, beside the window icon, the close
    // button and whatever buttons a window manager adds of its own, each
    // about as wide as the bar is high.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int button = metrics.height() + 8;
    return metrics.horizontalAdvance(caption) + 4 * button + 2 * metrics.averageCharWidth();
}

void showFailureBox(const std::string& message)
{
    // The box belongs to the window it reports on, so that the window
    // system puts it over that window (a transient parent): the active
    // window, or the main window once it is shown; a Wayland compositor may
    // have made no window active yet.
    QWidget* parent = QApplication::activeWindow();
    if (!parent && QMel_V1_by_Tavik && QMel_V1_by_Tavik->isVisible())
        parent = QMel_V1_by_Tavik;
    showMessageBox(QString::fromUtf8(ApplicationTitle), displayText(failureBoxText(message)), parent, "FailureBox");
}

void showFatalErrorBox(const std::string& message)
{
    showMessageBox(QStringLiteral("Application Error"), displayText(message), nullptr, "FatalErrorBox");
}

}  // namespace qmel
