#include "ui/qt/ApplicationSetUp.h"

#include "Resources.h"
#include "Version.h"
#include "ui/qt/FailureBox.h"
#include "ui/FailureReport.h"
#include "ui/qt/Accessibility.h"
#include "ui/qt/HintStyle.h"

#include <QApplication>
#include <QIcon>

namespace qmel {

void setUpApplication(QApplication& application)
{
    initResources();
    application.setApplicationName(QStringLiteral("qmel"));
    application.setApplicationVersion(QString::fromUtf8(version));
    application.setStyle(new HintStyle);
    installAccessibility();
    application.setWindowIcon(QIcon(QStringLiteral(":/qmel.png")));
    // The window shows its own caption; failure boxes carry ApplicationTitle.
    setFailureBox(&showFailureBox);
}

}  // namespace qmel
