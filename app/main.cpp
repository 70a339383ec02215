#include "main.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <cstddef>

#include "app.h"
#include "error_view.h"
#include "services/host_link.h"

int tazraMain(const TazraAppHost* host) {
  // 1. The toolkit's binding to the platform: the engine owns the one QApplication and made it already.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 1;
  if (!host || host->struct_size < offsetof(TazraAppHost, get_registrar) + sizeof(host->get_registrar))
    return 1;
  auto* root = static_cast<QWidget*>(host->root_widget);
  if (!root) return 1;
  HostLink::install(host);
  if (QCoreApplication::organizationName().isEmpty())
    QCoreApplication::setOrganizationName(QStringLiteral("Tazra"));

  // 2. A screen that throws while being built shows the error view in its place, in every build.
  installErrorView();
  // 3. Portrait-only is a phone request; desktop windows have no orientation to fix.
  // 4. The application view; everything else (preferences, connection, profile) starts in the root gate.
  auto* box = qobject_cast<QVBoxLayout*>(root->layout());
  if (!box) {
    delete root->layout();
    box = new QVBoxLayout(root);
  }
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(new TazraApp(root));
  return 0;
}
