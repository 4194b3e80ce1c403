/*
 * Words a balance in hundredths for display, or says that none is known.
 */
#include "quota/desktop_text.h"

#include "quota/amounts.h"

namespace qm {

DesktopQuotaLines DesktopQuotaText(std::int32_t druckQuota, const RegionalSettings& regional) {
  // -1000 already counts as unknown; -999 still shows as "-9,99" with a decimal comma.
  if (druckQuota <= QuotaUnbekannt) return {"Keine Informationen", "     verfügbar."};
  return {"beträgt " + QuotaToText(druckQuota, regional), "Guthabeneinheiten"};
}

}  // namespace qm
