#include "tools/demo_data.h"
namespace quelvo::tools {
Status fillDemoData(store::Database&, const QDate&) { return fail(QStringLiteral("pending")); }
}
