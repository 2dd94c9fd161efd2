#include "ui/qt/ApplicationSetUp.h"

#include "Resources.h"
#include "Version.h"
#include "ui/qt/FailureBox.h"
#include "ui/FailureReport.h"
#include "ui/qt/Accessibility.h"
#include "ui/qt/HintStyle.h"
#include "ui/qt/LazyIcon.h"
#include "ui/qt/browser/ResourceImage.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

namespace qmel {

void setUpApplication(QApplication& application)
{
    initResources();
    application.setApplicationName(QStringLiteral("qmel"));
    application.setApplicationVersion(QString::fromUtf8(version));
    application.setStyle(new HintStyle);
    installAccessibility();
    // Every size the window manager and the task switcher may ask for,
    // decoded when first asked for.
    application.setWindowIcon(lazyIcon([] {
        QIcon icon;
        for (const char* size : {"-16", "-32", "", "-64", "-128"})
            icon.addPixmap(
                QPixmap::fromImage(resourceImage(QStringLiteral(":/qmel%1.png").arg(QLatin1String(size)), "png")));
        return icon;
    }));
    // The window shows its own caption; failure boxes carry ApplicationTitle.
    setFailureBox(&showFailureBox);
}

}  // namespace qmel
