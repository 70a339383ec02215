#include "error_view.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>

#include "theme.h"

namespace {

QString demangle(const char* name) {
  if (!name) return QStringLiteral("??");
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return QString::fromUtf8(status == 0 && out ? out.get() : name);
}

ErrorViewBuilder& builderSlot() {
  static ErrorViewBuilder builder;
  return builder;
}

// Before the entry point installs the error view (tools, tests): the bare error text.
QWidget* fallbackView(const QString& error, const QString&) {
  auto* label = new QLabel(error);
  label->setWordWrap(true);
  return label;
}

QWidget* errorViewFor(const QString& error, const QString& stack) {
  const ErrorViewBuilder& b = builderSlot();
  return b ? b(error, stack) : fallbackView(error, stack);
}

}  // namespace

TazraError::TazraError(const std::string& what) : std::runtime_error(what), _stack(captureStackTrace(1)) {}

QString captureStackTrace(int skip) {
  void* frames[64];
  const int n = backtrace(frames, 64);
  QStringList lines;
  for (int i = 1 + skip; i < n; ++i) {
    Dl_info info{};
    const bool known = dladdr(frames[i], &info) != 0;
    const QString object =
        known && info.dli_fname ? QString::fromLocal8Bit(info.dli_fname) : QStringLiteral("??");
    const QString function = known ? demangle(info.dli_sname) : QStringLiteral("??");
    lines << QStringLiteral("#%1 %2 (%3)").arg(lines.size()).arg(function, object);
  }
  return lines.join(QLatin1Char('\n'));
}

QString appCodePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&appCodePath), &info) == 0 || !info.dli_fname) return {};
  return QString::fromLocal8Bit(info.dli_fname);
}

QString ErrorView::_stackHead(const QString& stackTrace, const QString& ownPrefix) {
  if (stackTrace.trimmed().isEmpty()) return {};
  const QStringList lines = stackTrace.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QStringList own;
  if (!ownPrefix.isEmpty()) {
    for (const QString& l : lines) {
      if (l.contains(ownPrefix)) own << l;
      if (own.size() == 4) break;
    }
  }
  if (own.isEmpty()) own = lines.mid(0, 4);
  return own.join(QLatin1Char('\n'));
}

ErrorView::ErrorView(const QString& error, const QString& stackTrace, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("errorView"));
  setLayoutDirection(Qt::RightToLeft);
  _details = error + QLatin1Char('\n') + _stackHead(stackTrace, appCodePath());
}

void ErrorView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.fillRect(rect(), argb(TazraPalette::night));
  const QRectF area = QRectF(rect()).adjusted(24, 24, -24, -24);
  if (area.width() <= 0 || area.height() <= 0) return;

  // Details: left to right, wrapped, at most 12 lines, the last one cut with an ellipsis.
  const QFont detailFont = cairoFont(10);
  const QFontMetricsF fm(detailFont);
  QStringList shown;
  int lineCount = 0;
  const QStringList paragraphs = _details.split(QLatin1Char('\n'));
  for (int i = 0; i < paragraphs.size() && lineCount < kMaxDetailLines; ++i) {
    QTextLayout layout(paragraphs[i], detailFont);
    QTextOption opt;
    opt.setTextDirection(Qt::LeftToRight);
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(area.width());
      QString text = paragraphs[i].mid(line.textStart(), line.textLength());
      if (++lineCount == kMaxDetailLines) {
        const bool more =
            line.textStart() + line.textLength() < paragraphs[i].size() || i + 1 < paragraphs.size();
        if (more) text = fm.elidedText(text + QStringLiteral("…"), Qt::ElideRight, area.width());
        shown << text;
        break;
      }
      shown << text;
    }
    layout.endLayout();
  }
  while (shown.size() > kMaxDetailLines) shown.removeLast();

  const qreal iconSize = 42, gap = 12;
  const QFont titleFont = cairoFont(16, 600);
  const QFontMetricsF tm(titleFont);
  const qreal lineH = fm.lineSpacing();
  const qreal total = iconSize + gap + tm.height() + gap + shown.size() * lineH;
  qreal y = area.top() + qMax<qreal>(0, (area.height() - total) / 2);

  p.setFont(iconFont(iconSize));
  p.setPen(argb(TazraPalette::ember));
  p.drawText(QRectF(area.left(), y, area.width(), iconSize), Qt::AlignCenter, materialIcon(u"error_outline"));
  y += iconSize + gap;
  p.setFont(titleFont);
  p.setPen(argb(TazraPalette::sand));
  p.setLayoutDirection(Qt::RightToLeft);
  p.drawText(QRectF(area.left(), y, area.width(), tm.height()), Qt::AlignCenter,
             QStringLiteral("حدث خطأ في عرض هذه الشاشة"));
  y += tm.height() + gap;
  p.setFont(detailFont);
  p.setPen(argb(TazraPalette::mutedSand));
  p.setLayoutDirection(Qt::LeftToRight);
  for (const QString& l : shown) {
    p.drawText(QRectF(area.left(), y, area.width(), lineH), Qt::AlignHCenter | Qt::AlignTop, l);
    y += lineH;
  }
}

void setErrorViewBuilder(ErrorViewBuilder builder) {
  builderSlot() = std::move(builder);
}

void installErrorView() {
  setErrorViewBuilder([](const QString& error, const QString& stack) { return new ErrorView(error, stack); });
}

QWidget* guardedBuild(const std::function<QWidget*()>& build) {
  try {
    if (QWidget* w = build ? build() : nullptr) return w;
    return errorViewFor(QStringLiteral("the screen could not be built"), captureStackTrace());
  } catch (const TazraError& e) {
    return errorViewFor(QString::fromUtf8(e.what()), e.stackTrace());
  } catch (const std::exception& e) {
    return errorViewFor(QString::fromUtf8(e.what()), captureStackTrace());
  } catch (...) {
    return errorViewFor(QStringLiteral("unknown error"), captureStackTrace());
  }
}
