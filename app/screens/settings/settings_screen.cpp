/*
 * Builds the settings page as a scrolled column of framed rows inside the shared page frame, and
 * registers the page for section kSection during static start-up. The sound switch mirrors
 * SoundService. _sync copies the muted flag into the switch and the volume icon, both at
 * construction and on every mutedChanged, while a click writes the flag and then tries to store
 * it. The animation switch reads and saves play preferences directly and is turned back when the
 * save fails. The version label shows the placeholder until readAppVersion delivers.
 */
#include "settings_screen.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app.h"
#include "elements/desert_scaffold.h"
#include "elements/golden_frame.h"
#include "elements/scroll_page.h"
#include "gold_switch.h"
#include "messenger.h"
#include "navigator.h"
#include "screens/about/about_screen.h"
#include "services/play_preferences.h"
#include "services/sound_service.h"
#include "settings_rows.h"
#include "theme.h"

namespace {

// Every row uses this frame: 16/12 px inner padding and a 4/6 px outer margin between cards.
GoldenFrameStyle rowFrame() {
  GoldenFrameStyle s;
  s.padding = QMargins(16, 12, 16, 12);
  s.margin = QMargins(4, 6, 4, 6);
  return s;
}

// Title over subtitle, taking the row's free width.
QWidget* titleBlock(const QString& title, const QString& subtitle, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(textLabel(title, 16, 700, TazraPalette::sand, box));
  // An empty subtitle adds no second label, so the title alone sets the block's height.
  if (!subtitle.isEmpty()) {
    auto* sub = textLabel(subtitle, 12, 400, TazraPalette::mutedSand, box);
    sub->setWordWrap(true);
    col->addWidget(sub);
  }
  return box;
}

}  // namespace

SettingsScreen::SettingsScreen(SoundService* sound, QWidget* parent)
    : QWidget(parent), _sound(sound ? sound : &SoundService::instance()) {
  setObjectName(QStringLiteral("settingsScreen"));
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(16, 8, 16, 24);
  col->setSpacing(6);

  col->addWidget(sectionHeader(QStringLiteral("عام"), body));
  {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    _volumeIcon = iconLabel(QStringLiteral("volume_up"), 26, TazraPalette::lightGold, row);
    h->addWidget(_volumeIcon);
    // Stretch 1 gives the title block all spare width, which pushes the switch to the row's far
    // end.
    h->addWidget(
        titleBlock(QStringLiteral("المؤثّرات الصوتية"), QStringLiteral("أصوات الحركة والأكل والفوز"), row), 1);
    _switch = new GoldSwitch(row);
    _switch->setObjectName(QStringLiteral("soundSwitch"));
    h->addWidget(_switch);
    col->addWidget(new GoldenFrame(row, rowFrame(), body));
    // clicked is emitted only by user interaction, not by setChecked, so the setChecked in _sync
    // cannot loop back into _toggleSound.
    connect(_switch, &GoldSwitch::clicked, this, [this](bool on) { _toggleSound(on); });
  }
  {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    h->addWidget(iconLabel(QStringLiteral("animation"), 26, TazraPalette::lightGold, row));
    h->addWidget(titleBlock(QStringLiteral("تحريك القطع"),
                            QStringLiteral("تنزلق القطعة إلى مكانها، وتظهر سلسلة الأكل قفزةً قفزة"), row),
                 1);
    _animate = new GoldSwitch(row);
    _animate->setObjectName(QStringLiteral("animateSwitch"));
    // The stored preference is applied through setChecked, which emits no clicked, so nothing is
    // saved back here.
    _animate->setChecked(play_preferences::animateMoves());
    h->addWidget(_animate);
    col->addWidget(new GoldenFrame(row, rowFrame(), body));
    connect(_animate, &GoldSwitch::clicked, this, [this](bool on) { _toggleAnimate(on); });
  }

  col->addSpacing(10);
  col->addWidget(sectionHeader(QStringLiteral("التطبيق"), body));
  {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    h->addWidget(iconLabel(QStringLiteral("info_outline"), 26, TazraPalette::lightGold, row));
    h->addWidget(titleBlock(QStringLiteral("حول اللعبة"),
                            QStringLiteral("تازرا، لعبة الضامة الموريتانية — من تطوير فريق تازرا"), row),
                 1);
    h->addWidget(iconLabel(QStringLiteral("chevron_left"), 28, TazraPalette::lightGold, row));
    auto* frame = new GoldenFrame(row, rowFrame(), body);
    frame->setObjectName(QStringLiteral("aboutRow"));
    // The whole frame is the tap target; the chevron is only a label.
    frame->setTapAction([this] { openAbout(); });
    frame->setCursor(Qt::PointingHandCursor);
    col->addWidget(frame);
  }
  {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    h->addWidget(iconLabel(QStringLiteral("verified"), 26, TazraPalette::lightGold, row));
    h->addWidget(textLabel(QStringLiteral("إصدار التطبيق"), 16, 700, TazraPalette::sand, row), 1);
    _version = textLabel(versionText(std::nullopt), 16, 700, TazraPalette::lightGold, row);
    _version->setObjectName(QStringLiteral("versionValue"));
    h->addWidget(_version);
    col->addWidget(new GoldenFrame(row, rowFrame(), body));
  }
  col->addStretch(1);

  auto* scroll = transparentScrollArea(body);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DesertScaffold(QStringLiteral("الإعدادات"), scroll, kSection, false, {}, this));

  connect(_sound, &SoundService::mutedChanged, this, [this] { _sync(); });
  _sync();
  // With this as context, the callback is skipped if the screen is deleted before the next
  // event-loop turn.
  readAppVersion(this, [this](const AppVersion& v) {
    _appVersion = v;
    _version->setText(versionText(_appVersion));
  });
}

namespace {
// Settings is the fifth main section of the page frame.
const bool sectionRegistered = [] {
  // This runs during static initialisation of this file, so the scaffold can build this page
  // before any navigation happens.
  DesertScaffold::setSectionScreen(SettingsScreen::kSection, [] { return new SettingsScreen; });
  return true;
}();
}  // namespace

QString SettingsScreen::versionShown() const {
  return _version->text();
}

void SettingsScreen::_sync() {
  const bool on = !_sound->muted();
  // The switch is set only when it differs from the flag, which avoids a redundant state change.
  if (_switch->isChecked() != on) _switch->setChecked(on);
  setIcon(_volumeIcon, on ? QStringLiteral("volume_up") : QStringLiteral("volume_off"));
}

void SettingsScreen::_toggleSound(bool on) {
  // The flag and the switch change first; storing the choice afterwards can fail on its own.
  _sound->setMuted(!on);
  _sync();
  if (!_sound->saveMuted(!on)) {
    // The flag still holds for this run; say so rather than pretend it was kept.
    if (Messenger* m = rootMessengerKey().currentState())
      m->showNotice(QStringLiteral("تعذّر حفظ الإعداد — سيبقى حتى إغلاق اللعبة"));
  }
}

void SettingsScreen::_toggleAnimate(bool on) {
  // A successful save ends here. On failure the switch is turned back so it matches the stored
  // value, and setChecked does not emit clicked again.
  if (play_preferences::saveAnimateMoves(on)) return;
  _animate->setChecked(!on);
  if (Messenger* m = rootMessengerKey().currentState()) m->showNotice(QStringLiteral("تعذّر حفظ الإعداد"));
}

void SettingsScreen::openAbout() {
  // Without a navigator above this widget, nothing happens.
  if (Navigator* nav = Navigator::of(this)) nav->push(new AboutScreen);
}
