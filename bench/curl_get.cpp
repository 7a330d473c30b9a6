#include "curl_get.h"

#include <curl/curl.h>

#include <utility>

namespace bench {
namespace {

struct Download {
    CURL* curl;
    std::string bytes;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* target) {
    auto* download = static_cast<Download*>(target);
    curl_off_t length = -1;
    if (download->bytes.empty() &&
        curl_easy_getinfo(download->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
            CURLE_OK &&
        length > 0) {
        download->bytes.reserve(static_cast<std::size_t>(length));
    }
    download->bytes.append(data, size * count);
    return size * count;
}

}  // namespace

bool curlGet(const std::string& url, std::string* body, const std::string& caFile) {
    Download download{curl_easy_init(), {}};
    if (download.curl == nullptr) {
        return false;
    }
    curl_easy_setopt(download.curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(download.curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(download.curl, CURLOPT_WRITEDATA, &download);
    if (!caFile.empty()) {
        curl_easy_setopt(download.curl, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(download.curl, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(download.curl, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    }
    long status = 0;
    const bool done =
        curl_easy_perform(download.curl) == CURLE_OK &&
        curl_easy_getinfo(download.curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
        status == 200;
    curl_easy_cleanup(download.curl);
    *body = std::move(download.bytes);
    return done;
}

}  // namespace bench
