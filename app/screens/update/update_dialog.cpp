/*
 * Builds the card, switches it between the offer, downloading and error states, and runs the
 * install. Every state change sets `_downloading`, `_progress` and `_error`, then `_refresh()`
 * derives the card's visible parts and button text from those three and re-places the card.
 * `startUpdate()` creates an UpdateDownloader whose signals feed `_refresh()`, `showError()` or
 * `_onFinished()`. `_onFinished()` hands the file to the launcher and ends the program only once
 * the launcher reports success. `closeEvent()` refuses to close while downloading and otherwise
 * deletes the dialog.
 */
#include "screens/update/update_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "elements/gold_text.h"
#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "services/update_service.h"
#include "theme.h"

namespace {

constexpr int kCardWidth = 380;
constexpr int kPad = 22;
constexpr int kButtonHeight = 44;
const char* kErrorLead = "تعذّر التحديث: ";

// Plain text, so notes or error reasons holding markup are shown literally rather than rendered.
QLabel* textLabel(const QString& text, int size, int weight, const QString& css, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignCenter);
  l->setFont(cairoFont(size, weight));
  l->setStyleSheet(css);
  return l;
}

}  // namespace

QString UpdateDialog::titleFor(const QString& version) {
  const QString lead = QStringLiteral("يتوفّر إصدار جديد");
  // An empty version gives the bare lead; "2.1" gives the lead, a space, then "2.1".
  return version.isEmpty() ? lead : lead + QLatin1Char(' ') + version;
}

QStringList UpdateDialog::installerArguments() {
  return {QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
          QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/RESTARTAPPLICATIONS")};
}

UpdateDialog::UpdateDialog(const UpdateInfo& info, QWidget* screen, QSslConfiguration ssl)
    : OverlayDialog(screen),
      _info(info),
      _ssl(ssl.isNull() ? QSslConfiguration::defaultConfiguration() : std::move(ssl)),
      _launcher(&InstallerLauncher::system()),
      _title(titleFor(info.version)) {
  setObjectName(QStringLiteral("updateDialog"));

  _card = new QWidget(this);
  _card->setObjectName(QStringLiteral("updateCard"));
  auto* col = new QVBoxLayout(_card);
  col->setContentsMargins(kPad, kPad, kPad, kPad);
  col->setSpacing(12);
  GoldTextStyle titleStyle;
  titleStyle.fontSize = 24;
  titleStyle.weight = 900;
  col->addWidget(new GoldText(_title, titleStyle, _card));

  // The notes come from the download server.
  auto* notes = new OutsideLabel(OutsideLabel::Fit::Wrap, _card);
  notes->setAlignment(Qt::AlignCenter);
  notes->setFont(cairoFont(15, 600));
  notes->setStyleSheet(QStringLiteral("color:#F4E9D0;background:transparent;"));
  notes->setOutsideText(bodyText(), outside_text::kParagraphChars);
  _body = notes;
  _body->setObjectName(QStringLiteral("updateNotes"));
  col->addWidget(_body);

  _bar = new QProgressBar(_card);
  _bar->setObjectName(QStringLiteral("updateProgress"));
  _bar->setTextVisible(false);
  _bar->setFixedHeight(10);
  _bar->setStyleSheet(QStringLiteral(
      "QProgressBar{background:rgba(41,24,19,0.7);border:1px solid rgba(214,166,74,0.55);border-radius:5px;}"
      "QProgressBar::chunk{border-radius:4px;background:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
      "stop:0 #FFE7A6,stop:1 #C88928);}"));
  col->addWidget(_bar);
  _status = textLabel(QString(), 14, 700, QStringLiteral("color:#F5D58A;background:transparent;"), _card);
  _status->setObjectName(QStringLiteral("updateStatus"));
  col->addWidget(_status);

  _errorLabel =
      textLabel(QString(), 14, 700,
                QStringLiteral("color:#FF6F60;background:rgba(198,40,40,0.15);"
                               "border:1px solid rgba(198,40,40,0.5);border-radius:10px;padding:6px;"),
                _card);
  _errorLabel->setObjectName(QStringLiteral("updateError"));
  col->addWidget(_errorLabel);

  _actions = new QWidget(_card);
  auto* row = new QHBoxLayout(_actions);
  row->setContentsMargins(0, 10, 0, 0);
  row->setSpacing(12);
  // The cancelling button comes first: at the right, right to left.
  _later = new QPushButton(QStringLiteral("لاحقاً"), _actions);
  _later->setObjectName(QStringLiteral("updateLater"));
  _later->setFont(cairoFont(15, 700));
  _later->setStyleSheet(dialogButtonStyle(false));
  _update = new QPushButton(QStringLiteral("تحديث الآن"), _actions);
  _update->setObjectName(QStringLiteral("updateNow"));
  _update->setFont(cairoFont(15, 800));
  _update->setStyleSheet(dialogButtonStyle(true));
  for (QPushButton* b : {_later, _update}) {
    b->setMinimumHeight(kButtonHeight);
    b->setCursor(Qt::PointingHandCursor);
    row->addWidget(b, 1);
  }
  col->addWidget(_actions);
  connect(_later, &QPushButton::clicked, this, &UpdateDialog::dismiss);
  connect(_update, &QPushButton::clicked, this, &UpdateDialog::startUpdate);

  // Escape is routed to `_later` and Enter to `_update` by OverlayDialog.
  setCancelButton(_later);
  setDefaultButton(_update);
  // Runs before present(), so the first frame already hides the bar, status and error label.
  _refresh();
  present();
}

QString UpdateDialog::bodyText() const {
  return _info.notes.isEmpty() ? QStringLiteral("حدّث اللعبة للحصول على آخر الميزات والإصلاحات.")
                               : _info.notes;
}

QString UpdateDialog::progressText() const {
  if (!_downloading) return {};
  if (!_progress) return QStringLiteral("جارٍ التنزيل…");
  // The fraction is in 0..1. For example, 0.4 gives lround(40.0), which is "التنزيل 40%".
  return QStringLiteral("التنزيل ") + QString::number(std::lround(*_progress * 100)) + QLatin1Char('%');
}

void UpdateDialog::showDownloading(std::optional<double> fraction) {
  _downloading = true;
  _progress = fraction;
  // A new download clears the previous error, so the retry text goes back to "تحديث الآن".
  _error.reset();
  _refresh();
}

void UpdateDialog::showError(const QString& reason) {
  _downloading = false;
  _error = QString::fromUtf8(kErrorLead) + reason;
  _refresh();
}

void UpdateDialog::startUpdate() {
  // Repeated clicks are ignored. showDownloading() then sets the flag at once, which also hides
  // the buttons.
  if (_downloading) return;
  showDownloading(std::nullopt);
  delete _download;
  auto* download = new UpdateDownloader(_ssl, this);
  _download = download;
  // With no folder set, the downloader keeps its own default location.
  if (!_folder.isEmpty()) download->setFolder(_folder);
  connect(download, &UpdateDownloader::progressed, this, [this](double f) {
    _progress = f;
    _refresh();
  });
  connect(download, &UpdateDownloader::failed, this, [this, download](const QString& reason) {
    // deleteLater rather than delete, because this runs inside the downloader's own signal.
    download->deleteLater();
    showError(reason);
  });
  connect(download, &UpdateDownloader::finished, this, [this, download](const QString& path) {
    download->deleteLater();
    _onFinished(path);
  });
  download->start(_info);
}

void UpdateDialog::_onFinished(const QString& path) {
  QString why;
  // On failure the launcher fills `why`, which becomes the visible error, and the dialog stays
  // open for a retry.
  if (!_launcher->start(path, installerArguments(), &why)) {
    // Quitting without an installer running would leave the player with nothing.
    showError(why);
    return;
  }
  _launcher->exitProgram(0);
}

bool UpdateDialog::dismiss() {
  // close() returns false when closeEvent() ignored the event, which is the case while
  // downloading.
  return close();
}

void UpdateDialog::_refresh() {
  _bar->setVisible(_downloading);
  _status->setVisible(_downloading);
  if (_downloading) {
    if (_progress) {
      _bar->setRange(0, 1000);
      // A range of 0..1000 gives one-decimal precision. For example, 0.4 becomes 400.
      _bar->setValue(int(std::lround(*_progress * 1000)));
    } else {
      // Qt draws an equal min and max range as a busy indicator.
      _bar->setRange(0, 0);  // moves without a value
    }
  }
  _status->setText(progressText());
  _errorLabel->setVisible(_error.has_value());
  _errorLabel->setText(_error.value_or(QString()));
  // While downloading no button exists, so neither a click nor Enter can restart or dismiss.
  _actions->setVisible(!_downloading);
  _update->setText(_error ? QStringLiteral("إعادة المحاولة") : QStringLiteral("تحديث الآن"));
  place();
}

QRect UpdateDialog::_cardRect() const {
  // The width leaves 16 px on each side. In a 360 px window the card is 328 px wide rather than
  // 380.
  const int w = std::min(kCardWidth, width() - 32);
  // The height is the layout's need at that width, capped to leave 8 px above and below. The
  // result is then centred.
  const int h = std::min(_card->layout()->heightForWidth(w), height() - 16);
  return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void UpdateDialog::place() {
  _card->setGeometry(_cardRect());
  update();
}

void UpdateDialog::mousePressEvent(QMouseEvent* event) {
  // A tap outside the card closes the offer, except while downloading.
  event->accept();
  // Both the press position and the card geometry are in this widget's coordinates, since the card
  // is its child.
  if (!_card->geometry().contains(event->position().toPoint())) dismiss();
}

void UpdateDialog::closeEvent(QCloseEvent* event) {
  if (_downloading) {
    event->ignore();
    return;
  }
  // Closing drops the offer until the next check.
  QWidget::closeEvent(event);
  emit dismissed();
  // The dialog is destroyed on every accepted close, so a later check builds a fresh one.
  deleteLater();
}

void UpdateDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The veil covers the whole widget, and the card outline is drawn at the card's current
  // geometry.
  paintDialogCard(&p, rect(), _card->geometry());
}
