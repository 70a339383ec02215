#include "coming_soon.h"

#include "app.h"
#include "messenger.h"

namespace {
constexpr int kNoticeMs = 2000;
}

QString comingSoonText(const QString& what) { return what + QStringLiteral(" — قريباً"); }

void showComingSoon(QWidget*, const QString& what) {
  if (Messenger* m = rootMessengerKey().currentState()) m->showNotice(comingSoonText(what), kNoticeMs);
}
