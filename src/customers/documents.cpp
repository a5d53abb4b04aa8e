// Check digits and printed forms of CPF, CNPJ, the 27 state registrations and CEP.
#include "customers/documents.h"

#include <initializer_list>

namespace quelvo {

namespace {

// Validates and formats Brazilian tax and postal numbers. bareDocument strips punctuation and
// upper-cases the text, then the public checks hand the bare text to private helpers that test its
// length, character set and check digits. Most check digits come from weighted, which multiplies
// characters by a list of weights, and the sum is reduced by dv11 or a state's own variant. mask
// lays the text into its printed form. checkStateRegistration picks one rule per two-letter state
// code. The format functions look only at length, so callers that need valid output must check
// first, as parseTaxId does.
int digit(QChar c) {
    return c.unicode() - u'0';
}

// Empty text counts as all digits, so every caller tests the length first.
bool allDigits(QStringView s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Compares each character with the first; an empty view returns true without reaching front().
// Rejects numbers such as 00000000000, whose weighted sums are 0 and so yield check digits of 0
// that would match.
bool allAlike(QStringView s) {
    for (QChar c : s)
        if (c != s.front()) return false;
    return true;
}

// Sum of the first weights.size() characters times their weights, each character worth its code minus 48
// (the digit itself for 0-9, as the alphanumeric CNPJ counts letters).
int weighted(QStringView s, std::initializer_list<int> weights) {
    int sum = 0;
    qsizetype i = 0;
    for (int w : weights)
        sum += (s.at(i++).unicode() - 48) * w;
    return sum;
}

// The usual modulus-11 digit: 11 minus the remainder, 0 when that is 10 or 11.
int dv11(int sum) {
    const int r = sum % 11;
    // A sum of 210 leaves 1 and gives 0; a sum of 255 leaves 2 and gives 9.
    return r < 2 ? 0 : 11 - r;
}

// Lays the characters into a mask where each '#' takes the next one.
QString mask(QStringView s, QStringView pattern) {
    QString out;
    qsizetype i = 0;
    for (QChar m : pattern) {
        if (m == u'#') {
            // Stops at the first '#' with no character left, dropping the rest of the pattern
            // while keeping separators before it: "123" in "###.###" gives "123.". Characters
            // beyond the pattern's '#' count are ignored.
            if (i >= s.size()) break;
            out += s.at(i++);
        } else {
            out += m;
        }
    }
    return out;
}

// Null-terminated UTF-16 literals; true on the first prefix that matches.
bool startsWithAny(QStringView s, std::initializer_list<const char16_t*> prefixes) {
    for (const char16_t* p : prefixes)
        if (s.startsWith(QStringView(p))) return true;
    return false;
}

bool cpfDigitsOk(QStringView s) {
    // Size, digit and alike tests run before weighted, which needs all 11 characters.
    if (s.size() != 11 || !allDigits(s) || allAlike(s)) return false;
    // For 12345678909, the first nine digits weighted 10..2 sum to 210, so position 9 must be 0.
    // Ten digits weighted 11..2 sum to 255, so position 10 must be 9, and the number passes.
    const int d1 = dv11(weighted(s, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
    const int d2 = dv11(weighted(s, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return digit(s.at(9)) == d1 && digit(s.at(10)) == d2;
}

bool cnpjCharsOk(QStringView s) {
    // The alike test runs on all 14 characters before the character set is checked. Only the first
    // 12 may be letters, and the two check digits must be digits.
    if (s.size() != 14 || allAlike(s)) return false;
    for (qsizetype i = 0; i < 12; ++i) {
        const QChar c = s.at(i);
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))) return false;
    }
    if (!allDigits(s.sliced(12))) return false;
    // The body of 12 characters is weighted 5..2 and then 9..2. The second digit puts a 6 in front
    // and also covers the first check digit.
    const int d1 = dv11(weighted(s, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    const int d2 = dv11(weighted(s, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return digit(s.at(12)) == d1 && digit(s.at(13)) == d2;
}

// ---- state registrations: each takes the bare text and answers its formatted form when valid ----

using Check = std::optional<QString>;

// The states whose registration is 9 digits with one modulus-11 digit over weights 9..2.
Check nineDigits(QStringView s, QStringView pattern) {
    // The ninth digit is checked against the first eight weighted 9..2. Shared by the plain states
    // and by the wrappers below that test a prefix first.
    if (s.size() != 9 || !allDigits(s)) return std::nullopt;
    if (digit(s.at(8)) != dv11(weighted(s, {9, 8, 7, 6, 5, 4, 3, 2}))) return std::nullopt;
    return mask(s, pattern);
}

Check acre(QStringView s) {
    if (s.size() != 13 || !allDigits(s) || !s.startsWith(u"01")) return std::nullopt;
    // Two check digits. The twelfth is worked over 11 digits weighted 4,3,2,9..2, and the
    // thirteenth over 12 digits, the twelfth included, with a 5 in front.
    if (digit(s.at(11)) != dv11(weighted(s, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}))) return std::nullopt;
    if (digit(s.at(12)) != dv11(weighted(s, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}))) return std::nullopt;
    return mask(s, u"##.###.###/###-##");
}

Check alagoas(QStringView s) {
    if (s.size() != 9 || !allDigits(s) || !s.startsWith(u"24")) return std::nullopt;
    // The sum times ten, modulo 11, with 10 read as 0. A sum of 100 gives 1000 % 11 = 10, so the
    // digit must be 0.
    const int d = weighted(s, {9, 8, 7, 6, 5, 4, 3, 2}) * 10 % 11;
    if (digit(s.at(8)) != (d == 10 ? 0 : d)) return std::nullopt;
    // Answered bare, without a mask.
    return s.toString();
}

Check amapa(QStringView s) {
    if (s.size() != 9 || !allDigits(s) || !s.startsWith(u"03")) return std::nullopt;
    // The number range decides a constant added to the sum and the digit that stands for 11.
    const int base = s.first(8).toInt();
    int p = 0, d = 0;
    if (base >= 3000001 && base <= 3017000) {
        p = 5;
    } else if (base >= 3017001 && base <= 3019022) {
        p = 9;
        d = 1;
    }
    // In the first range with a weighted sum of 61, 5 + 61 = 66 leaves 0, so dv is 11 and becomes
    // d, here 0.
    int dv = 11 - (p + weighted(s, {9, 8, 7, 6, 5, 4, 3, 2})) % 11;
    if (dv == 10)
        dv = 0;
    else if (dv == 11)
        dv = d;
    if (digit(s.at(8)) != dv) return std::nullopt;
    return s.toString();
}

Check amazonas(QStringView s) {
    if (s.size() != 9 || !allDigits(s)) return std::nullopt;
    const int sum = weighted(s, {9, 8, 7, 6, 5, 4, 3, 2});
    // Sums under 11 take 11 minus the sum directly: a sum of 7 needs a check digit of 4.
    const int dv = sum < 11 ? 11 - sum : dv11(sum);
    if (digit(s.at(8)) != dv) return std::nullopt;
    return mask(s, u"##.###.###-#");
}

Check bahia(QStringView s) {
    if ((s.size() != 8 && s.size() != 9) || !allDigits(s)) return std::nullopt;
    const bool nine = s.size() == 9;
    // The first digit (the second for 9 digits) chooses modulus 10 or 11.
    const QChar choice = s.at(nine ? 1 : 0);
    // Digits 0-5 and 8 choose modulus 10; 6, 7 and 9 choose modulus 11.
    const bool mod10 = QStringView(u"0123458").contains(choice);
    const qsizetype body = s.size() - 2;
    // Weights fall by one per digit from firstWeight and end at 2 for the sizes passed in. Modulus
    // 10 answers 10 minus the remainder, or 0 when the remainder is 0: a sum of 47 gives 3.
    auto dv = [&](QStringView digits, int firstWeight) {
        int sum = 0;
        for (qsizetype i = 0; i < digits.size(); ++i)
            sum += digit(digits.at(i)) * (firstWeight - int(i));
        if (mod10) {
            const int r = sum % 10;
            return r == 0 ? 0 : 10 - r;
        }
        return dv11(sum);
    };
    // The second check digit comes first, and the first one is worked out over the body and it.
    const int d2 = dv(s.first(body), int(body) + 1);
    // The computed d2 joins the body, not the typed one, so d1 is judged against the expected
    // second digit.
    const QString withD2 = s.first(body).toString() + QChar(u'0' + d2);
    const int d1 = dv(withD2, int(body) + 2);
    if (digit(s.at(body)) != d1 || digit(s.at(body + 1)) != d2) return std::nullopt;
    return mask(s, nine ? u"#######-##" : u"######-##");
}

Check distritoFederal(QStringView s) {
    // Numbers began with 07 and now also 08 as the series ran out, so the prefix is not checked.
    if (s.size() != 13 || !allDigits(s)) return std::nullopt;
    // The same two weight lists as Acre, over 11 and then 12 digits.
    if (digit(s.at(11)) != dv11(weighted(s, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}))) return std::nullopt;
    if (digit(s.at(12)) != dv11(weighted(s, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}))) return std::nullopt;
    return mask(s, u"###########-##");
}

Check goias(QStringView s) {
    if (s.size() != 9 || !allDigits(s)) return std::nullopt;
    if (!startsWithAny(s,
                       {u"10", u"11", u"20", u"21", u"22", u"23", u"24", u"25", u"26", u"27", u"28", u"29"}))
        return std::nullopt;
    // A remainder of 0 gives 0. A remainder of 1 gives 1 only for bodies from 10103105 to
    // 10119997, and 0 otherwise. Any other remainder r gives 11 - r.
    const int r = weighted(s, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    int dv = 11 - r;
    if (r == 0) {
        dv = 0;
    } else if (r == 1) {
        const int base = s.first(8).toInt();
        dv = base >= 10103105 && base <= 10119997 ? 1 : 0;
    }
    if (digit(s.at(8)) != dv) return std::nullopt;
    return mask(s, u"##.###.###-#");
}

Check maranhao(QStringView s) {
    // The prefix is tested first; nineDigits then checks size and digits.
    if (!s.startsWith(u"12")) return std::nullopt;
    return nineDigits(s, u"#########");
}

Check matoGrosso(QStringView s) {
    // Often written with 9 digits: the rule counts 11, with zeros in front.
    if (s.size() < 9 || s.size() > 11 || !allDigits(s)) return std::nullopt;
    // 123456789 becomes 00123456789, whose first ten digits are weighted 3,2,9..2 for the
    // eleventh. The formatted form keeps the added zeros.
    const QString p = QString(11 - s.size(), u'0') + s.toString();
    if (digit(p.at(10)) != dv11(weighted(p, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}))) return std::nullopt;
    return mask(p, u"##########-#");
}

Check matoGrossoDoSul(QStringView s) {
    // Accepts the 28 and 50 prefixes, then applies the common nine-digit rule.
    if (!startsWithAny(s, {u"28", u"50"})) return std::nullopt;
    return nineDigits(s, u"#########");
}

Check minasGerais(QStringView s) {
    if (s.size() != 13 || !allDigits(s)) return std::nullopt;
    // First digit: a zero goes in after the municipality code, weights 1 and 2 alternate, and the digits
    // of the products are added up; the digit takes the sum to the next ten.
    const QString z = s.first(3).toString() + u'0' + s.sliced(3, 8).toString();
    int sum = 0;
    for (qsizetype i = 0; i < z.size(); ++i) {
        const int product = digit(z.at(i)) * (i % 2 == 0 ? 1 : 2);
        // The digits of each product are added: 7 x 2 = 14 counts as 1 + 4 = 5.
        sum += product / 10 + product % 10;
    }
    // A sum of 37 needs 3 to reach 40; a sum of 40 needs 0.
    const int d1 = (10 - sum % 10) % 10;
    if (digit(s.at(11)) != d1) return std::nullopt;
    // The second digit covers s's first twelve characters, the first check digit included,
    // weighted 3,2,11..2.
    if (digit(s.at(12)) != dv11(weighted(s, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}))) return std::nullopt;
    return mask(s, u"###.###.###/####");
}

Check para(QStringView s) {
    // 15 was the only prefix until the state opened the 75 to 79 series.
    if (!startsWithAny(s, {u"15", u"75", u"76", u"77", u"78", u"79"})) return std::nullopt;
    // The common rule then checks size, digits and the ninth digit.
    return nineDigits(s, u"##-######-#");
}

Check parana(QStringView s) {
    if (s.size() != 10 || !allDigits(s)) return std::nullopt;
    // The first digit sits at position 8 over eight digits weighted 3,2,7..2. The second covers
    // nine digits, the first check digit included.
    if (digit(s.at(8)) != dv11(weighted(s, {3, 2, 7, 6, 5, 4, 3, 2}))) return std::nullopt;
    if (digit(s.at(9)) != dv11(weighted(s, {4, 3, 2, 7, 6, 5, 4, 3, 2}))) return std::nullopt;
    return mask(s, u"########-##");
}

Check pernambuco(QStringView s) {
    if (!allDigits(s)) return std::nullopt;
    if (s.size() == 9) {
        // In the nine-digit form, the eighth digit is worked over seven digits weighted 8..2, then
        // the ninth over eight digits with 9..2.
        if (digit(s.at(7)) != dv11(weighted(s, {8, 7, 6, 5, 4, 3, 2}))) return std::nullopt;
        if (digit(s.at(8)) != dv11(weighted(s, {9, 8, 7, 6, 5, 4, 3, 2}))) return std::nullopt;
        return mask(s, u"#######-##");
    }
    if (s.size() == 14) {
        // The older 14-digit numbers still in use.
        int dv = 11 - weighted(s, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        // A dv of 10 becomes 0 and 11 becomes 1.
        if (dv > 9) dv -= 10;
        if (digit(s.at(13)) != dv) return std::nullopt;
        return mask(s, u"##.#.###.#######-#");
    }
    return std::nullopt;
}

Check rioDeJaneiro(QStringView s) {
    if (s.size() != 8 || !allDigits(s)) return std::nullopt;
    // The first seven digits are weighted 2,7..2; the eighth is the check digit.
    if (digit(s.at(7)) != dv11(weighted(s, {2, 7, 6, 5, 4, 3, 2}))) return std::nullopt;
    return mask(s, u"##.###.##-#");
}

Check rioGrandeDoNorte(QStringView s) {
    if ((s.size() != 9 && s.size() != 10) || !allDigits(s) || !s.startsWith(u"20")) return std::nullopt;
    int sum = 0;
    const qsizetype body = s.size() - 1;
    // Weights run from the size down to 2: 9..2 for nine digits, 10..2 for ten.
    for (qsizetype i = 0; i < body; ++i)
        sum += digit(s.at(i)) * int(body + 1 - i);
    // The sum times ten, modulo 11, with 10 read as 0.
    int dv = sum * 10 % 11;
    if (dv == 10) dv = 0;
    if (digit(s.at(body)) != dv) return std::nullopt;
    return mask(s, s.size() == 9 ? u"##.###.###-#" : u"##.#.###.###-#");
}

Check rioGrandeDoSul(QStringView s) {
    if (s.size() != 10 || !allDigits(s)) return std::nullopt;
    // The first nine digits are weighted 2,9..2; the tenth is the check digit.
    if (digit(s.at(9)) != dv11(weighted(s, {2, 9, 8, 7, 6, 5, 4, 3, 2}))) return std::nullopt;
    return mask(s, u"###/#######");
}

Check rondonia(QStringView s) {
    if (!allDigits(s)) return std::nullopt;
    auto dv = [](int sum) {
        // 11 minus the remainder, with 10 read as 0 and 11 as 1.
        const int d = 11 - sum % 11;
        return d >= 10 ? d - 10 : d;
    };
    if (s.size() == 14) {
        if (digit(s.at(13)) != dv(weighted(s, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}))) return std::nullopt;
        return mask(s, u"#############-#");
    }
    if (s.size() == 9) {
        // The older form: municipality code, then five digits that alone make the check digit.
        if (digit(s.at(8)) != dv(weighted(s.sliced(3), {6, 5, 4, 3, 2}))) return std::nullopt;
        return mask(s, u"###.#####-#");
    }
    return std::nullopt;
}

Check roraima(QStringView s) {
    if (s.size() != 9 || !allDigits(s) || !s.startsWith(u"24")) return std::nullopt;
    // The first eight digits are weighted 1..8, and the sum modulo 9 is the digit.
    if (digit(s.at(8)) != weighted(s, {1, 2, 3, 4, 5, 6, 7, 8}) % 9) return std::nullopt;
    return mask(s, u"########-#");
}

Check saoPaulo(QStringView s) {
    // The first eight digits are weighted 1,3,4,5,6,7,8,10. Taking modulo 11 and then 10 turns a
    // remainder of 10 into 0.
    auto firstDigit = [](QStringView d) { return weighted(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10; };
    if (s.startsWith(u'P')) {
        // A rural producer: P, then 12 digits with one check digit in the ninth place.
        const QStringView d = s.sliced(1);
        if (d.size() != 12 || !allDigits(d)) return std::nullopt;
        if (digit(d.at(8)) != firstDigit(d)) return std::nullopt;
        // bareDocument already upper-cased the text, so a lower-case p also takes this path. The
        // result reads "P-" followed by the masked digits, as in P-12345678.9/012.
        return QChar(u'P') + mask(d, u"-########.#/###");
    }
    if (s.size() != 12 || !allDigits(s)) return std::nullopt;
    if (digit(s.at(8)) != firstDigit(s)) return std::nullopt;
    // The second digit sits at the twelfth place, over the first eleven digits weighted 3,2,10..2,
    // the first check digit included.
    if (digit(s.at(11)) != weighted(s, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10) return std::nullopt;
    return mask(s, u"###.###.###.###");
}

Check tocantins(QStringView s) {
    if (!allDigits(s)) return std::nullopt;
    if (s.size() == 9) return nineDigits(s, u"########-#");
    if (s.size() != 11) return std::nullopt;
    // The older form carries the kind of company in its third and fourth digits, outside the check.
    if (!startsWithAny(s.sliced(2), {u"01", u"02", u"03", u"99"})) return std::nullopt;
    // Dropping them leaves nine digits, and body's ninth digit is s's eleventh, the check digit.
    const QString body = s.first(2).toString() + s.sliced(4).toString();
    if (digit(body.at(8)) != dv11(weighted(body, {9, 8, 7, 6, 5, 4, 3, 2}))) return std::nullopt;
    return mask(s, u"##.##.######-#");
}

} // namespace

QString bareDocument(QStringView text) {
    QString out;
    // Only '.', '-', '/' and whitespace are dropped. Any other character stays, so the later digit
    // tests reject it.
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'.' || c == u'-' || c == u'/' || c.isSpace()) continue;
        out += c.toUpper();
    }
    return out;
}

bool isValidCpf(QStringView text) {
    return cpfDigitsOk(bareDocument(text));
}

bool isValidCnpj(QStringView text) {
    return cnpjCharsOk(bareDocument(text));
}

QString formatCpf(QStringView text) {
    const QString s = bareDocument(text);
    // Length alone decides, so an 11-character text with wrong check digits is masked too.
    return s.size() == 11 ? mask(s, u"###.###.###-##") : s;
}

QString formatCnpj(QStringView text) {
    const QString s = bareDocument(text);
    return s.size() == 14 ? mask(s, u"##.###.###/####-##") : s;
}

TaxId parseTaxId(QStringView text) {
    TaxId t;
    t.bare = bareDocument(text);
    // Text that is empty after stripping, including text of punctuation only, keeps kind Empty and
    // both strings empty.
    if (t.bare.isEmpty()) return t;
    // Length chooses the check; a 13-character text is Invalid without any check digit being
    // worked.
    if (t.bare.size() == 11 && cpfDigitsOk(t.bare)) {
        t.kind = TaxId::Cpf;
        t.formatted = formatCpf(t.bare);
    } else if (t.bare.size() == 14 && cnpjCharsOk(t.bare)) {
        t.kind = TaxId::Cnpj;
        t.formatted = formatCnpj(t.bare);
    } else {
        t.kind = TaxId::Invalid;
    }
    return t;
}

std::optional<QString> checkStateRegistration(QStringView ie, QStringView uf) {
    const QString s = bareDocument(ie);
    if (s.isEmpty()) return std::nullopt;
    // Exemption is tested after stripping and upper-casing, so "isento" is accepted too, whatever
    // the state code.
    if (s == u"ISENTO") return s;
    // Trimmed and upper-cased, so " sp" selects saoPaulo.
    const QString state = uf.trimmed().toString().toUpper();
    if (state == u"AC") return acre(s);
    if (state == u"AL") return alagoas(s);
    if (state == u"AP") return amapa(s);
    if (state == u"AM") return amazonas(s);
    if (state == u"BA") return bahia(s);
    if (state == u"CE") return nineDigits(s, u"########-#");
    if (state == u"DF") return distritoFederal(s);
    if (state == u"ES") return nineDigits(s, u"########-#");
    if (state == u"GO") return goias(s);
    if (state == u"MA") return maranhao(s);
    if (state == u"MT") return matoGrosso(s);
    if (state == u"MS") return matoGrossoDoSul(s);
    if (state == u"MG") return minasGerais(s);
    if (state == u"PA") return para(s);
    if (state == u"PB") return nineDigits(s, u"########-#");
    if (state == u"PR") return parana(s);
    if (state == u"PE") return pernambuco(s);
    if (state == u"PI") return nineDigits(s, u"#########");
    if (state == u"RJ") return rioDeJaneiro(s);
    if (state == u"RN") return rioGrandeDoNorte(s);
    if (state == u"RS") return rioGrandeDoSul(s);
    if (state == u"RO") return rondonia(s);
    if (state == u"RR") return roraima(s);
    if (state == u"SC") return nineDigits(s, u"###.###.###");
    if (state == u"SP") return saoPaulo(s);
    if (state == u"SE") return nineDigits(s, u"########-#");
    if (state == u"TO") return tocantins(s);
    // An unrecognised state code answers nothing, the same as an invalid number.
    return std::nullopt;
}

bool isValidCep(QStringView text) {
    const QString s = bareDocument(text);
    // Any 8 digits pass except 00000000.
    return s.size() == 8 && allDigits(s) && s != u"00000000";
}

QString formatCep(QStringView text) {
    const QString s = bareDocument(text);
    // Masked by length only, with no digit test.
    return s.size() == 8 ? mask(s, u"#####-###") : s;
}

} // namespace quelvo
