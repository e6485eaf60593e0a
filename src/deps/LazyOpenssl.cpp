// The OpenSSL functions the network layer calls (its TLS streams and its frame signing), as
// stand-ins that open libssl on the first call and forward to it. A client that has not connected
// yet never maps libssl and libcrypto, which keeps their loading and relocation off the start-up's
// path. The stand-ins are hidden, so the libraries themselves (where a program also links them)
// keep calling their own functions.

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "LazyLibrary.hpp"

#define VESK_OPENSSL_FUNCTIONS(X)                                                                            \
    X(SSL_CTX_ctrl)                                                                                          \
    X(SSL_CTX_free)                                                                                          \
    X(SSL_CTX_get_default_passwd_cb_userdata)                                                                \
    X(SSL_CTX_get_ex_data)                                                                                   \
    X(SSL_CTX_new)                                                                                           \
    X(SSL_CTX_set_default_passwd_cb_userdata)                                                                \
    X(SSL_CTX_set_default_verify_paths)                                                                      \
    X(SSL_CTX_set_ex_data)                                                                                   \
    X(SSL_CTX_set_options)                                                                                   \
    X(SSL_accept)                                                                                            \
    X(SSL_connect)                                                                                           \
    X(SSL_ctrl)                                                                                              \
    X(SSL_free)                                                                                              \
    X(SSL_get_error)                                                                                         \
    X(SSL_get_ex_data)                                                                                       \
    X(SSL_get_ex_data_X509_STORE_CTX_idx)                                                                    \
    X(SSL_get_shutdown)                                                                                      \
    X(SSL_get_verify_callback)                                                                               \
    X(SSL_get_verify_mode)                                                                                   \
    X(SSL_new)                                                                                               \
    X(SSL_read)                                                                                              \
    X(SSL_set_bio)                                                                                           \
    X(SSL_set_ex_data)                                                                                       \
    X(SSL_set_verify)                                                                                        \
    X(SSL_shutdown)                                                                                          \
    X(SSL_write)                                                                                             \
    X(TLS_client_method)                                                                                     \
    X(TLS_method)                                                                                            \
    X(TLS_server_method)                                                                                     \
    X(BIO_ctrl)                                                                                              \
    X(BIO_ctrl_pending)                                                                                      \
    X(BIO_free)                                                                                              \
    X(BIO_new_bio_pair)                                                                                      \
    X(BIO_read)                                                                                              \
    X(BIO_write)                                                                                             \
    X(CRYPTO_free)                                                                                           \
    X(CRYPTO_memcmp)                                                                                         \
    X(ERR_clear_error)                                                                                       \
    X(ERR_get_error)                                                                                         \
    X(ERR_reason_error_string)                                                                               \
    X(EVP_sha256)                                                                                            \
    X(HMAC)                                                                                                  \
    X(RAND_bytes)                                                                                            \
    X(X509_STORE_CTX_get_current_cert)                                                                       \
    X(X509_STORE_CTX_get_error_depth)                                                                        \
    X(X509_STORE_CTX_get_ex_data)                                                                            \
    X(X509_check_host)                                                                                       \
    X(X509_check_ip_asc)

namespace vesk::deps {
namespace {

// libssl brings libcrypto with it; both are found through its handle.
constexpr const char* kLibrary = "libssl.so.3";

struct Openssl {
// SSL_read, for example, becomes a member SSL_read of type decltype(&::SSL_read), set to null. The
// leading :: names the global function and not the member being declared. The semicolon is part of
// the macro because the list puts no separator between its entries.
#define VESK_OPENSSL_SLOT(name) decltype(&::name) name = nullptr;
    VESK_OPENSSL_FUNCTIONS(VESK_OPENSSL_SLOT)
#undef VESK_OPENSSL_SLOT
    bool loaded = false;
};

Openssl load()
{
    // Starts with null slots and loaded false, which is what the caller gets when the library does
    // not open.
    Openssl openssl;
    void* const handle = openLibrary(kLibrary);
    if (handle == nullptr) {
        return openssl;
    }
    // Set before the lookups, since each of them can only keep this value or turn it false.
    openssl.loaded = true;
// resolve() stands on the left of && so that it runs even after an earlier failure, and standard
// error then lists every missing function in one run. With the operands swapped, the lookups would
// end at the first one missing. #name gives dlsym the name exactly as the list spells it.
#define VESK_OPENSSL_RESOLVE(name)                                                                           \
    openssl.loaded = resolve(handle, kLibrary, #name, openssl.name) && openssl.loaded;
    VESK_OPENSSL_FUNCTIONS(VESK_OPENSSL_RESOLVE)
#undef VESK_OPENSSL_RESOLVE
    return openssl;
}

// Null when OpenSSL cannot be used; the calls then fail as OpenSSL's own calls fail.
const Openssl* openssl()
{
    static const Openssl library = load();
    return library.loaded ? &library : nullptr;
}

// Calls the library's function, or gives `failed` without it.
template <auto Slot, typename Result, typename... Args>
Result call(Result failed, Args... args)
{
    // Slot is a pointer to a member of Openssl, fixed at compile time, so what remains at run time
    // is the check of the static and an indirect call. Result is deduced from `failed` alone, so
    // that argument must have exactly the function's return type.
    const Openssl* const library = openssl();
    return library ? (library->*Slot)(args...) : failed;
}

// For functions without a result. Nothing tells the caller that the call was dropped, which holds
// up because the objects these functions work on can only come from the library.
template <auto Slot, typename... Args>
void callVoid(Args... args)
{
    if (const Openssl* const library = openssl()) {
        (library->*Slot)(args...);
    }
}

using O = Openssl;

} // namespace
} // namespace vesk::deps

using vesk::deps::call;
using vesk::deps::callVoid;
using vesk::deps::O;

#define VESK_HIDDEN __attribute__((visibility("hidden")))

extern "C" {

VESK_HIDDEN long SSL_CTX_ctrl(SSL_CTX* ctx, int cmd, long larg, void* parg)
{
    // 0L rather than 0, since a plain 0 would make Result an int and cut the library's long short.
    return call<&O::SSL_CTX_ctrl>(0L, ctx, cmd, larg, parg);
}
VESK_HIDDEN void SSL_CTX_free(SSL_CTX* ctx)
{
    callVoid<&O::SSL_CTX_free>(ctx);
}
VESK_HIDDEN void* SSL_CTX_get_default_passwd_cb_userdata(SSL_CTX* ctx)
{
    // The cast is needed because a bare nullptr would make Result std::nullptr_t, to which the
    // library's pointer does not convert. The other pointer fallbacks are cast for the same
    // reason.
    return call<&O::SSL_CTX_get_default_passwd_cb_userdata>(static_cast<void*>(nullptr), ctx);
}
VESK_HIDDEN void* SSL_CTX_get_ex_data(const SSL_CTX* ctx, int idx)
{
    return call<&O::SSL_CTX_get_ex_data>(static_cast<void*>(nullptr), ctx, idx);
}
VESK_HIDDEN SSL_CTX* SSL_CTX_new(const SSL_METHOD* method)
{
    // Null is OpenSSL's own failure value here. It is where a TLS set-up stops without the
    // library: no context, hence no SSL object for the functions below.
    return call<&O::SSL_CTX_new>(static_cast<SSL_CTX*>(nullptr), method);
}
VESK_HIDDEN void SSL_CTX_set_default_passwd_cb_userdata(SSL_CTX* ctx, void* data)
{
    callVoid<&O::SSL_CTX_set_default_passwd_cb_userdata>(ctx, data);
}
VESK_HIDDEN int SSL_CTX_set_default_verify_paths(SSL_CTX* ctx)
{
    return call<&O::SSL_CTX_set_default_verify_paths>(0, ctx);
}
VESK_HIDDEN int SSL_CTX_set_ex_data(SSL_CTX* ctx, int idx, void* data)
{
    // 0 is failure and 1 success; on failure the data has not been stored, so it still belongs to
    // the caller.
    return call<&O::SSL_CTX_set_ex_data>(0, ctx, idx, data);
}
VESK_HIDDEN uint64_t SSL_CTX_set_options(SSL_CTX* ctx, uint64_t options)
{
    return call<&O::SSL_CTX_set_options>(uint64_t{0}, ctx, options);
}
VESK_HIDDEN int SSL_accept(SSL* ssl)
{
    // A negative result sends the caller to SSL_get_error, whose fallback makes the failure final.
    return call<&O::SSL_accept>(-1, ssl);
}
VESK_HIDDEN int SSL_connect(SSL* ssl)
{
    return call<&O::SSL_connect>(-1, ssl);
}
VESK_HIDDEN long SSL_ctrl(SSL* ssl, int cmd, long larg, void* parg)
{
    return call<&O::SSL_ctrl>(0L, ssl, cmd, larg, parg);
}
VESK_HIDDEN void SSL_free(SSL* ssl)
{
    callVoid<&O::SSL_free>(ssl);
}
VESK_HIDDEN int SSL_get_error(const SSL* ssl, int ret)
{
    // SSL_ERROR_SSL is a fatal error. SSL_ERROR_WANT_READ or SSL_ERROR_WANT_WRITE would instead
    // ask the caller to move bytes and try again, which could go on forever without the library.
    return call<&O::SSL_get_error>(SSL_ERROR_SSL, ssl, ret);
}
VESK_HIDDEN void* SSL_get_ex_data(const SSL* ssl, int idx)
{
    return call<&O::SSL_get_ex_data>(static_cast<void*>(nullptr), ssl, idx);
}
VESK_HIDDEN int SSL_get_ex_data_X509_STORE_CTX_idx(void)
{
    // -1 is the failure value, because 0 is a valid index.
    return call<&O::SSL_get_ex_data_X509_STORE_CTX_idx>(-1);
}
VESK_HIDDEN int SSL_get_shutdown(const SSL* ssl)
{
    // No flags: a close notification was neither sent nor received.
    return call<&O::SSL_get_shutdown>(0, ssl);
}
VESK_HIDDEN SSL_verify_cb SSL_get_verify_callback(const SSL* ssl)
{
    return call<&O::SSL_get_verify_callback>(static_cast<SSL_verify_cb>(nullptr), ssl);
}
VESK_HIDDEN int SSL_get_verify_mode(const SSL* ssl)
{
    // 0 equals SSL_VERIFY_NONE, but SSL_new gives null without the library, so no connection runs
    // under this answer.
    return call<&O::SSL_get_verify_mode>(0, ssl);
}
VESK_HIDDEN SSL* SSL_new(SSL_CTX* ctx)
{
    return call<&O::SSL_new>(static_cast<SSL*>(nullptr), ctx);
}
VESK_HIDDEN int SSL_read(SSL* ssl, void* buffer, int size)
{
    return call<&O::SSL_read>(-1, ssl, buffer, size);
}
VESK_HIDDEN void SSL_set_bio(SSL* ssl, BIO* rbio, BIO* wbio)
{
    // In OpenSSL the SSL object takes over both BIOs, and the caller must not free them
    // afterwards. Without the library there are none to take over, as BIO_new_bio_pair has failed.
    callVoid<&O::SSL_set_bio>(ssl, rbio, wbio);
}
VESK_HIDDEN int SSL_set_ex_data(SSL* ssl, int idx, void* data)
{
    return call<&O::SSL_set_ex_data>(0, ssl, idx, data);
}
VESK_HIDDEN void SSL_set_verify(SSL* ssl, int mode, SSL_verify_cb callback)
{
    callVoid<&O::SSL_set_verify>(ssl, mode, callback);
}
VESK_HIDDEN int SSL_shutdown(SSL* ssl)
{
    // Not 0, which means that our close notification went out and the peer's is still awaited, and
    // so invites a second call.
    return call<&O::SSL_shutdown>(-1, ssl);
}
VESK_HIDDEN int SSL_write(SSL* ssl, const void* buffer, int size)
{
    return call<&O::SSL_write>(-1, ssl, buffer, size);
}
VESK_HIDDEN const SSL_METHOD* TLS_client_method(void)
{
    return call<&O::TLS_client_method>(static_cast<const SSL_METHOD*>(nullptr));
}
VESK_HIDDEN const SSL_METHOD* TLS_method(void)
{
    return call<&O::TLS_method>(static_cast<const SSL_METHOD*>(nullptr));
}
VESK_HIDDEN const SSL_METHOD* TLS_server_method(void)
{
    return call<&O::TLS_server_method>(static_cast<const SSL_METHOD*>(nullptr));
}

VESK_HIDDEN long BIO_ctrl(BIO* bio, int cmd, long larg, void* parg)
{
    // Also the target of macros such as BIO_pending and BIO_flush; 0 reads as nothing pending, or
    // as a failed flush.
    return call<&O::BIO_ctrl>(0L, bio, cmd, larg, parg);
}
VESK_HIDDEN size_t BIO_ctrl_pending(BIO* bio)
{
    // Zero bytes ends a loop that empties the BIO into a socket.
    return call<&O::BIO_ctrl_pending>(size_t{0}, bio);
}
VESK_HIDDEN int BIO_free(BIO* bio)
{
    return call<&O::BIO_free>(0, bio);
}
VESK_HIDDEN int BIO_new_bio_pair(BIO** bio1, size_t size1, BIO** bio2, size_t size2)
{
    // On this fallback neither bio1 nor bio2 is written, so the result has to be checked before
    // either is used.
    return call<&O::BIO_new_bio_pair>(0, bio1, size1, bio2, size2);
}
VESK_HIDDEN int BIO_read(BIO* bio, void* data, int size)
{
    return call<&O::BIO_read>(-1, bio, data, size);
}
VESK_HIDDEN int BIO_write(BIO* bio, const void* data, int size)
{
    return call<&O::BIO_write>(-1, bio, data, size);
}
VESK_HIDDEN void CRYPTO_free(void* pointer, const char* file, int line)
{
    callVoid<&O::CRYPTO_free>(pointer, file, line);
}
// Without the library nothing compares equal.
VESK_HIDDEN int CRYPTO_memcmp(const void* a, const void* b, size_t size)
{
    // 0 is the answer for equal, so the fallback must be anything else. With the 0 used as failure
    // elsewhere, a comparison of two signatures would succeed.
    return call<&O::CRYPTO_memcmp>(1, a, b, size);
}
VESK_HIDDEN void ERR_clear_error(void)
{
    callVoid<&O::ERR_clear_error>();
}
VESK_HIDDEN unsigned long ERR_get_error(void)
{
    // 0 stands for an empty error queue, which ends a loop that drains it.
    return call<&O::ERR_get_error>(0UL);
}
VESK_HIDDEN const char* ERR_reason_error_string(unsigned long error)
{
    // The text ignores the error number, so it also comes back for the 0 that ERR_get_error gives
    // without the library.
    return call<&O::ERR_reason_error_string>("OpenSSL could not be loaded", error);
}
VESK_HIDDEN const EVP_MD* EVP_sha256(void)
{
    return call<&O::EVP_sha256>(static_cast<const EVP_MD*>(nullptr));
}
VESK_HIDDEN unsigned char* HMAC(const EVP_MD* md, const void* key, int keySize, const unsigned char* data,
                                size_t dataSize, unsigned char* out, unsigned int* outSize)
{
    // On null neither out nor outSize is written, so the caller must check the result before it
    // treats out as a digest.
    return call<&O::HMAC>(static_cast<unsigned char*>(nullptr), md, key, keySize, data, dataSize, out,
                          outSize);
}
VESK_HIDDEN int RAND_bytes(unsigned char* buffer, int size)
{
    // 1 is success. On 0 the buffer keeps its former content, which must not be used as random
    // bytes.
    return call<&O::RAND_bytes>(0, buffer, size);
}
VESK_HIDDEN X509* X509_STORE_CTX_get_current_cert(const X509_STORE_CTX* ctx)
{
    return call<&O::X509_STORE_CTX_get_current_cert>(static_cast<X509*>(nullptr), ctx);
}
VESK_HIDDEN int X509_STORE_CTX_get_error_depth(const X509_STORE_CTX* ctx)
{
    // 0 is also the depth of the peer's own certificate, but a store context comes from the
    // library, so without it there is none to ask about.
    return call<&O::X509_STORE_CTX_get_error_depth>(0, ctx);
}
VESK_HIDDEN void* X509_STORE_CTX_get_ex_data(const X509_STORE_CTX* ctx, int idx)
{
    return call<&O::X509_STORE_CTX_get_ex_data>(static_cast<void*>(nullptr), ctx, idx);
}
// Without the library no name matches, so no peer is accepted.
VESK_HIDDEN int X509_check_host(X509* cert, const char* name, size_t size, unsigned int flags, char** peer)
{
    // OpenSSL gives 1 for a match, 0 for none and a negative number for an error, so only 1 may
    // count as a match. The fallback leaves peer unwritten.
    return call<&O::X509_check_host>(0, cert, name, size, flags, peer);
}
VESK_HIDDEN int X509_check_ip_asc(X509* cert, const char* address, unsigned int flags)
{
    // Compares against the certificate's IP entries and not its host names, with the address given
    // as text. Text that is no IP address gives a negative result, so here too only 1 is a match.
    return call<&O::X509_check_ip_asc>(0, cert, address, flags);
}

} // extern "C"
