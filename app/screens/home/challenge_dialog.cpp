/*
 * Builds the challenge text and buttons on top of ConfirmDialog, and turns its confirmation into
 * `accepted` carrying the stored code.
 */
#include "challenge_dialog.h"

#include <QPushButton>

#include "elements/outside_text.h"

QString ChallengeDialog::text(const QString& fromName) {
  // A blank or whitespace-only name becomes "صديق". The name is isolated as outside text so its
  // direction cannot disturb the Arabic sentence.
  const QString name = fromName.trimmed().isEmpty() ? QStringLiteral("صديق") : fromName;
  return outside_text::isolated(name) + QStringLiteral(" يتحدّاك لمباراة. هل تقبل؟");
}

ChallengeDialog::ChallengeDialog(const QString& fromName, const QString& code, QWidget* screen)
    : ConfirmDialog(QStringLiteral("تحدٍّ!"), text(fromName), QStringLiteral("قبول"), screen, 24), _code(code) {
  setObjectName(QStringLiteral("challengeDialog"));
  cancelButtonWidget()->setText(QStringLiteral("لاحقاً"));
  // Accepting is what a challenge asks for: Enter takes it.
  setDefaultButton(confirmButton());
  connect(this, &ConfirmDialog::confirmed, this, [this] { emit accepted(_code); });
}
