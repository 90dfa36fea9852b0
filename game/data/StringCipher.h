// Printable cipher texts under a password (DES-CBC, PBKDF2 key, Base64), and a salted 32-bit hash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

/// Cipher text = Base64 of (8-byte random IV, DES-CBC with PKCS #7 padding of the UTF-8 plain text), the
/// key being the first 8 bytes of PBKDF2-HMAC-SHA1 (password, salt = IV, 1000 iterations). Save slots and
/// secure preferences hold this form, so it never changes. Stateless; safe on any thread.
class StringCipher {
public:
    /// The cipher text of `plainText`: 8 + 8 * (n / 8 + 1) bytes before Base64 for n bytes of text, so
    /// "" gives 24 characters. Raises `ArgumentNullError` naming "password" when it is empty; failures of
    /// the random source or the cipher propagate.
    std::string Encrypt(std::string_view plainText, std::string_view password) const;
    /// Decrypts `cipherText` into `plainText` and returns true; on any failure (empty argument, not
    /// Base64, too short, not whole blocks, bad padding, as a wrong password nearly always gives) sets
    /// `plainText` to "" and returns false, logging one console line after the argument test. Padding is
    /// the only integrity check: a wrong password can rarely give true with meaningless text.
    bool Decrypt(std::string_view cipherText, std::string_view password, std::string& plainText) const;
    /// The first four bytes, little-endian, of the MD4 digest of a fixed salt text followed by `a` and `b`.
    static uint32_t SaltedHash(std::string_view a, std::string_view b);
};

}  // namespace game
