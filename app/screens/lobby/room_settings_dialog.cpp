/*
 * Builds the room-settings dialog and reads it back as RoomSettings. Each setting is a row of
 * exclusive checkable chips whose "value" property holds the string that current() converts, and
 * the first chip of a row starts checked. The room-style row appears only when the profile owns a
 * paid, non-default room style. confirm refuses an empty trimmed password with an inline error;
 * otherwise it closes the dialog and emits accepted.
 */
#include "screens/lobby/room_settings_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cosmetics_visuals.h"
#include "elements/outside_text.h"
#include "services/profile_state.h"
#include "theme.h"

namespace {

// The plain room's id: it is left out of offered styles, used as the "عادية" chip's value, and
// returned when there is no room row.
const char* kDefaultRoom = "room_default";

// The focused border grows to 2px while the padding shrinks by 1px (3px 9px against 4px 10px), so
// a chip keeps its size when it takes focus.
QString chipStyle() {
  return QStringLiteral(
      "QPushButton{background:rgba(41,24,19,0.55);color:#F4E9D0;border:1px solid rgba(214,166,74,0.45);"
      "border-radius:16px;padding:4px 10px;outline:none;}"
      "QPushButton:checked{background:#D6A64A;color:#291813;border-color:#F5D58A;}"
      "QPushButton:focus{border:2px solid #FFF6D5;padding:3px 9px;}");
}

}  // namespace

const QList<int>& RoomSettingsDialog::roundChoices() {
  // The constructor shows 1 as "مباراة" and the others as their numbers.
  static const QList<int> choices{1, 3, 5, 7};
  return choices;
}

const QList<int>& RoomSettingsDialog::secondChoices() {
  // 0 means no per-move timer and is shown as "بلا".
  static const QList<int> choices{0, 15, 30, 45, 60};
  return choices;
}

// Keeps, in catalogue order, the room items that have a nonzero price, are not the default room
// and are owned. Free items never get a chip.
QList<CosmeticItem> RoomSettingsDialog::offeredStyles(const ProfileState& profile) {
  QList<CosmeticItem> out;
  for (const CosmeticItem& item : profile.catalogOf(CosmeticType::room))
    if (item.price != 0 && item.id != QLatin1String(kDefaultRoom) && profile.owns(item.id)) out.append(item);
  return out;
}

// An id that roomStyleOf does not know gets "✨", so an unknown item named "X" reads "✨ X" once
// cleaned.
QString RoomSettingsDialog::styleChipLabel(const CosmeticItem& item) {
  const std::optional<RoomStyle> style = roomStyleOf(item.id);
  const QString emoji = style ? style->emoji : QStringLiteral("✨");
  // The name may come with the server's catalogue.
  return emoji + QLatin1Char(' ') + outside_text::cleaned(item.name, outside_text::kNameChars);
}

// Adds a heading and a grid of chips. Chip i goes to row i / columns, column i % columns, so the
// five timer chips in 5 columns fill one row and three room chips in 2 columns fill cells (0,0),
// (0,1) and (1,0). The button ids are the indexes.
QButtonGroup* RoomSettingsDialog::_chipRow(const QString& heading,
                                           const QList<QPair<QString, QString>>& chips, int columns) {
  body()->addWidget(fieldLabel(heading, this));
  auto* grid = new QGridLayout;
  grid->setSpacing(8);
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (int i = 0; i < chips.size(); ++i) {
    auto* chip = new QPushButton(chips[i].first, this);
    chip->setProperty("value", chips[i].second);
    chip->setCheckable(true);
    chip->setFont(cairoFont(14, 700));
    chip->setMinimumHeight(34);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(chipStyle());
    group->addButton(chip, i);
    grid->addWidget(chip, i / columns, i % columns);
  }
  // With the first chip checked, checkedValue returns a chip value. An empty list leaves nothing
  // checked, and current() then uses its fallback.
  if (!chips.isEmpty()) group->button(0)->setChecked(true);
  body()->addLayout(grid);
  return group;
}

RoomSettingsDialog::RoomSettingsDialog(const ProfileState& profile, QWidget* host)
    : LobbyDialog(QStringLiteral("إعداد الغرفة"), host) {
  setObjectName(QStringLiteral("roomSettingsDialog"));
  QList<QPair<QString, QString>> rounds;
  for (int r : roundChoices())
    rounds.append({r == 1 ? QStringLiteral("مباراة") : QString::number(r), QString::number(r)});
  _roundsGroup = _chipRow(QStringLiteral("عدد الجولات"), rounds, 4);
  QList<QPair<QString, QString>> seconds;
  for (int s : secondChoices())
    seconds.append({s == 0 ? QStringLiteral("بلا") : QString::number(s), QString::number(s)});
  _secondsGroup = _chipRow(QStringLiteral("مؤقّت لكل حركة (ثانية)"), seconds, 5);
  const QList<CosmeticItem> styles = offeredStyles(profile);
  // Without owned styles _roomGroup stays null, so roomChipLabels is empty, selectRoom does
  // nothing and current() reports kDefaultRoom.
  if (!styles.isEmpty()) {
    QList<QPair<QString, QString>> rooms{{QStringLiteral("عادية"), QString::fromLatin1(kDefaultRoom)}};
    for (const CosmeticItem& item : styles) rooms.append({styleChipLabel(item), item.id});
    _roomGroup = _chipRow(QStringLiteral("الغرفة"), rooms, 2);
  }

  body()->addWidget(fieldLabel(QStringLiteral("كلمة سر الغرفة (إلزامية)"), this));
  _password = field(QStringLiteral("roomPassword"), kPasswordMaxLength, true, this);
  body()->addWidget(_password);
  _error = errorLabel(QStringLiteral("roomPasswordError"), this);
  body()->addWidget(_error);
  // textEdited fires only on the user's edits. The error is hidden on the first keystroke after a
  // refusal, and place() runs because the body's height has changed.
  connect(_password, &QLineEdit::textEdited, this, [this] {
    if (!_error->isHidden()) {
      _error->hide();
      place();
    }
  });

  _create = actionButton(QStringLiteral("إنشاء"), QStringLiteral("roomCreate"), true);
  addActions(actionButton(QStringLiteral("إلغاء"), QStringLiteral("roomCancel"), false), _create);
  connect(_create, &QPushButton::clicked, this, &RoomSettingsDialog::confirm);
  present();
  _password->setFocus(Qt::OtherFocusReason);
}

QStringList RoomSettingsDialog::roomChipLabels() const {
  QStringList out;
  if (_roomGroup)
    for (QAbstractButton* b : _roomGroup->buttons()) out.append(b->text());
  return out;
}

namespace {
// A null group is ignored, and a value that no chip holds leaves the selection as it was. Because
// the group is exclusive, checking one chip unchecks the rest.
void selectValue(QButtonGroup* group, const QString& value) {
  if (!group) return;
  for (QAbstractButton* b : group->buttons())
    if (b->property("value").toString() == value) b->setChecked(true);
}
QString checkedValue(const QButtonGroup* group, const QString& fallback) {
  // Covers a missing room row and a row built with no chips.
  if (!group || !group->checkedButton()) return fallback;
  return group->checkedButton()->property("value").toString();
}
}  // namespace

void RoomSettingsDialog::selectRounds(int rounds) {
  selectValue(_roundsGroup, QString::number(rounds));
}

void RoomSettingsDialog::selectSeconds(int seconds) {
  selectValue(_secondsGroup, QString::number(seconds));
}

void RoomSettingsDialog::selectRoom(const QString& id) {
  selectValue(_roomGroup, id);
}

// The password is trimmed, so one of only spaces counts as empty. A missing room row yields
// kDefaultRoom.
RoomSettings RoomSettingsDialog::current() const {
  RoomSettings s;
  s.rounds = checkedValue(_roundsGroup, QStringLiteral("1")).toInt();
  s.secondsPerMove = checkedValue(_secondsGroup, QStringLiteral("0")).toInt();
  s.roomId = checkedValue(_roomGroup, QString::fromLatin1(kDefaultRoom));
  s.password = _password->text().trimmed();
  return s;
}

// Returns empty while the label is hidden, even though its last text is kept.
QString RoomSettingsDialog::errorText() const {
  return _error->isHidden() ? QString() : _error->text();
}

void RoomSettingsDialog::confirm() {
  const RoomSettings settings = current();
  // A refusal keeps the dialog open and emits nothing. It shows the error, places the dialog again
  // and returns focus to the password.
  if (settings.password.isEmpty()) {
    _error->setText(QStringLiteral("اكتب كلمة سر للغرفة أولاً"));
    _error->show();
    place();
    _password->setFocus(Qt::OtherFocusReason);
    return;
  }
  close();
  emit accepted(settings);
}
