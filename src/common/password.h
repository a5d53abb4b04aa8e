// Operator passwords: salted PBKDF2-SHA256 hashes, and telling a stored hash from an old plain password.
#pragma once

#include <QString>

namespace quelvo {

// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>"
QString hashPassword(const QString& password);
bool isPasswordHash(const QString& stored);
// Checks a typed password against a stored hash (in constant time). A stored value that is not a hash
// never matches here: the caller decides how to treat a plain password left by an older store.
bool verifyPassword(const QString& password, const QString& storedHash);

} // namespace quelvo
