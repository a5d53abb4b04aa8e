#include "tools/demo_data.h"
namespace quelvo::tools {
Status generateCatalogue(store::Database&, int, quint32) { return fail(QStringLiteral("pending")); }
}
