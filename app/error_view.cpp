/*
 * Replaces a screen whose build fails with a substitute widget. captureStackTrace records the call
 * stack, and describeFrame names each frame: on Windows as a module path and offset, elsewhere as
 * a demangled symbol and object file through dladdr. A process-wide builder slot, filled by
 * installErrorView, decides which widget guardedBuild returns when a build throws or yields null;
 * with the slot empty, a word-wrapped label is used. ErrorView keeps the error plus the head of
 * the trace and paints an icon, a title and up to twelve wrapped detail lines.
 */
#include "error_view.h"

#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>

#include "theme.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#endif

namespace {

#if defined(_WIN32)

// The module holding `address` and the address's offset in it: without debug symbols at hand, the offset
// is what names the function.
void describeFrame(void* address, QString* function, QString* object) {
  HMODULE module = nullptr;
  wchar_t path[MAX_PATH];
  DWORD length = 0;
  // With the unchanged-refcount flag the module handle needs no release. The handle is the
  // module's base address, which the offset below is measured from.
  if (::GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &module))
    length = ::GetModuleFileNameW(module, path, MAX_PATH);
  *object = length ? QString::fromWCharArray(path, int(length)) : QStringLiteral("??");
  *function = module ? QStringLiteral("+0x") + QString::number(quintptr(address) - quintptr(module), 16)
                     : QStringLiteral("??");
}

#else

QString demangle(const char* name) {
  if (!name) return QStringLiteral("??");
  int status = 0;
  // The runtime allocates the demangled buffer, and std::free releases it. A failed demangle, as
  // for plain C names, gives the name unchanged.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return QString::fromUtf8(status == 0 && out ? out.get() : name);
}

void describeFrame(void* address, QString* function, QString* object) {
  Dl_info info{};
  const bool known = dladdr(address, &info) != 0;
  *object = known && info.dli_fname ? QString::fromLocal8Bit(info.dli_fname) : QStringLiteral("??");
  *function = known ? demangle(info.dli_sname) : QStringLiteral("??");
}

#endif

ErrorViewBuilder& builderSlot() {
  // A function-local static is built on first use, so setting the builder does not depend on the
  // order in which statics start.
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

// A skip of 1 drops the constructor's own frame, so the trace starts at the code that threw.
TazraError::TazraError(const std::string& what) : std::runtime_error(what), _stack(captureStackTrace(1)) {}

QString captureStackTrace(int skip) {
  void* frames[64];
  // Taken here, not in a helper, so that frame 0 is this function.
#if defined(_WIN32)
  const int n = int(::CaptureStackBackTrace(0, 64, frames, nullptr));
#else
  const int n = backtrace(frames, 64);
#endif
  QStringList lines;
  // Frame 0 is this function, and numbering counts only the lines kept: with skip 1, frames[2] is
  // printed as #0. At most 64 frames are taken.
  for (int i = 1 + skip; i < n; ++i) {
    QString function, object;
    describeFrame(frames[i], &function, &object);
    lines << QStringLiteral("#%1 %2 (%3)").arg(lines.size()).arg(function, object);
  }
  return lines.join(QLatin1Char('\n'));
}

QString appCodePath() {
  QString function, object;
  describeFrame(reinterpret_cast<void*>(&appCodePath), &function, &object);
  // An unknown object comes back empty, which makes _stackHead fall back to the first four lines.
  return object == QLatin1String("??") ? QString() : object;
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
  // With no own lines, or no prefix, the first four lines are used instead; SkipEmptyParts keeps
  // blank lines out of that count.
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
  // Stack lines are laid out left to right whatever the widget's direction, and a word too long
  // for the width is broken anywhere.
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
  // The icon, title and details are centred vertically as one block; a block taller than the area
  // starts at the top.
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
    // An empty build function and a null result both give the could-not-be-built view.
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
