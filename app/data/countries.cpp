/*
 * Turns two-letter country codes into flag emoji and builds, once, the ordered list of dialling
 * countries from a fixed table of Arabic name, code and calling code.
 */
#include "countries.h"

QString flagOf(const QString& iso) {
  // Only two uppercase ASCII letters pass; "mr" or "MRT" gives an empty string.
  if (iso.size() != 2) return {};
  QString flag;
  for (QChar c : iso) {
    if (c < QLatin1Char('A') || c > QLatin1Char('Z')) return {};
    // Each letter maps to its regional indicator by its offset from A. For "MR", M is 12 past A
    // and R is 17 past A; both indicators lie outside the BMP, so the flag holds four UTF-16
    // units.
    const char32_t indicator = U'\U0001F1E6' + (c.unicode() - u'A');
    flag += QString::fromUcs4(&indicator, 1);
  }
  return flag;
}

const QList<Country>& countries() {
  // The lambda runs on the first call only, and later calls return the same list; C++ makes that
  // first initialization thread-safe.
  static const QList<Country> table = [] {
    // Name, ISO code, calling code. The United States and Canada share +1 and show the US flag.
    const struct {
      const char16_t* name;
      const char* iso;
      const char* dial;
    } rows[] = {
        {u"موريتانيا", "MR", "+222"},
        {u"السنغال", "SN", "+221"},
        {u"مالي", "ML", "+223"},
        {u"المغرب", "MA", "+212"},
        {u"الجزائر", "DZ", "+213"},
        {u"تونس", "TN", "+216"},
        {u"ليبيا", "LY", "+218"},
        {u"مصر", "EG", "+20"},
        {u"السودان", "SD", "+249"},
        {u"السعودية", "SA", "+966"},
        {u"الإمارات", "AE", "+971"},
        {u"قطر", "QA", "+974"},
        {u"الكويت", "KW", "+965"},
        {u"البحرين", "BH", "+973"},
        {u"عُمان", "OM", "+968"},
        {u"اليمن", "YE", "+967"},
        {u"العراق", "IQ", "+964"},
        {u"سوريا", "SY", "+963"},
        {u"لبنان", "LB", "+961"},
        {u"الأردن", "JO", "+962"},
        {u"فلسطين", "PS", "+970"},
        {u"تركيا", "TR", "+90"},
        {u"فرنسا", "FR", "+33"},
        {u"إسبانيا", "ES", "+34"},
        {u"بلجيكا", "BE", "+32"},
        {u"ألمانيا", "DE", "+49"},
        {u"إيطاليا", "IT", "+39"},
        {u"المملكة المتحدة", "GB", "+44"},
        {u"الولايات المتحدة / كندا", "US", "+1"},
        {u"البرازيل", "BR", "+55"},
        {u"الصين", "CN", "+86"},
        {u"الهند", "IN", "+91"},
        {u"نيجيريا", "NG", "+234"},
        {u"غامبيا", "GM", "+220"},
        {u"غينيا", "GN", "+224"},
        {u"كوت ديفوار", "CI", "+225"},
        {u"بوركينا فاسو", "BF", "+226"},
        {u"النيجر", "NE", "+227"},
        {u"الكاميرون", "CM", "+237"},
        {u"الغابون", "GA", "+241"},
        {u"جنوب أفريقيا", "ZA", "+27"},
        {u"روسيا", "RU", "+7"},
        {u"أستراليا", "AU", "+61"},
        {u"اليابان", "JP", "+81"},
    };
    QList<Country> list;
    for (const auto& row : rows) {
      const QString iso = QString::fromLatin1(row.iso);
      // Rows keep their written order, so the first row stays the default selection.
      list.append({QString::fromUtf16(row.name), iso, QString::fromLatin1(row.dial), flagOf(iso)});
    }
    return list;
  }();
  return table;
}
