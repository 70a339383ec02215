#pragma once
// "إعداد الغرفة": the series length, the move timer, the room style (only the priced styles the player
// owns, beside the plain one) and the room's password, which must not be empty.

#include <QList>
#include <optional>

#include "models/cosmetics.h"
#include "screens/lobby/lobby_dialog.h"

class ProfileState;
class QButtonGroup;

// What the dialog answers with.
struct RoomSettings {
  int rounds = 1;
  int secondsPerMove = 0;
  QString password;  // trimmed, never empty
  QString roomId = QStringLiteral("room_default");
  friend bool operator==(const RoomSettings&, const RoomSettings&) = default;
};

class RoomSettingsDialog : public LobbyDialog {
  Q_OBJECT
 public:
  static constexpr int kPasswordMaxLength = 20;
  static const QList<int>& roundChoices();
  static const QList<int>& secondChoices();

  RoomSettingsDialog(const ProfileState& profile, QWidget* host);

  // The room styles offered beside "room_default": priced room items the player owns, in catalogue order.
  static QList<CosmeticItem> offeredStyles(const ProfileState& profile);
  // The style's emoji (✨ for an id we do not know), a space and its name.
  static QString styleChipLabel(const CosmeticItem& item);

  bool hasRoomSection() const { return _roomGroup != nullptr; }
  // The labels of the room-style chips in order, "عادية" first; empty without the section.
  QStringList roomChipLabels() const;
  void selectRounds(int rounds);
  void selectSeconds(int seconds);
  void selectRoom(const QString& id);
  // What is selected now, with the password as typed (trimmed).
  RoomSettings current() const;
  QString errorText() const;

  QLineEdit* passwordField() const { return _password; }
  QPushButton* createButton() const { return _create; }
  // "إنشاء": an empty password shows the error and keeps the dialog open; else it closes with the settings.
  void confirm();

 signals:
  void accepted(const RoomSettings& settings);

 private:
  QButtonGroup* _chipRow(const QString& heading, const QList<QPair<QString, QString>>& chips, int columns);

  QButtonGroup* _roundsGroup = nullptr;
  QButtonGroup* _secondsGroup = nullptr;
  QButtonGroup* _roomGroup = nullptr;
  QLineEdit* _password = nullptr;
  QLabel* _error = nullptr;
  QPushButton* _create = nullptr;
};
