// The model download: one GET into the part file, progress, cancel, and the
// check before anything installed is replaced.

#include <curl/curl.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "dictation.hpp"
#include "file_io.hpp"
#include "model_files.hpp"
#include "util/fd.hpp"
#include "util/file_io.hpp"

namespace vyx_stt {
namespace {

constexpr std::size_t READ_BUFFER_BYTES = 65536;
constexpr std::uint64_t PROGRESS_STEP_BYTES = 524288;

// curl_global_init sets up process-wide state, so concurrent first downloads must not run it
// twice; call_once makes the later ones wait for the first.
void initialise_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Why the transfer stopped early, when it was our own doing.
enum class Stop { None, Cancelled, WriteFailed, PartFileFailed, TimedOut };

// State of one transfer, shared by the client's callbacks. They run inside curl_easy_perform on
// the calling thread, so plain fields suffice; only the borrowed cancel flag is atomic. The
// pointers are not owned and must stay valid for the whole transfer. A callback that gives up
// records its reason in stop before it returns, and run_download reads it afterwards.
struct Transfer {
    CURL* handle = nullptr;
    const std::filesystem::path* part_path = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    const DownloadProgress* progress = nullptr;
    std::uint64_t total_bytes = 0;
    util::UniqueFd part_file;
    bool part_file_created = false;
    std::uint64_t sum = 0;
    std::uint64_t last_reported = 0;
    Stop stop = Stop::None;
    std::string stop_error;
    std::chrono::milliseconds read_timeout{0};
    // The read clock runs only while a request waits for or receives data;
    // connecting has its own timeout.
    std::optional<std::chrono::steady_clock::time_point> last_data;
    bool response_has_location = false;

    void saw_data() { last_data = std::chrono::steady_clock::now(); }

    // Reports silence once it reaches read_timeout, and never while the clock is unarmed. With a
    // limit of 30000 ms, 29999 ms passes and 30000 ms sets TimedOut; the cast drops fractions, so
    // 29999.9 ms still passes.
    bool waited_too_long() {
        if (!last_data) {
            return false;
        }
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - *last_data);
        if (waited < read_timeout) {
            return false;
        }
        stop = Stop::TimedOut;
        stop_error = fmt::format("Operation timed out after {} milliseconds with no data received",
                                 waited.count());
        return true;
    }

    // Cancelling is looked at only once the part file exists, so a cancel
    // always ends with the part file removed.
    bool cancelled() {
        if (!part_file_created || !cancel->load()) {
            return false;
        }
        stop = Stop::Cancelled;
        return true;
    }

    // Opens the part file empty, dropping what an earlier attempt left, and reports zero progress.
    // From here on cancelled() takes effect.
    bool create_part_file() {
        part_file = util::UniqueFd(
            ::open(part_path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (!part_file) {
            stop = Stop::PartFileFailed;
            stop_error = util::os_error_text(errno);
            return false;
        }
        part_file_created = true;
        (*progress)(0);
        return true;
    }

    // One header line of a response; the empty line ends its head. The part
    // file is created once the final answer's head is accepted, so a failed
    // request leaves no file behind.
    bool take_header(std::string_view line) {
        saw_data();
        if (line.starts_with("HTTP/")) {
            // Each response in a redirect chain starts with its own status line, so a Location
            // seen in an earlier one must not carry over.
            response_has_location = false;
            return true;
        }
        // The view need not end in a zero byte, so the length is checked before nine characters
        // are compared; header names ignore case.
        if (line.size() > 9 && strncasecmp(line.data(), "location:", 9) == 0) {
            response_has_location = true;
            return true;
        }
        if (line != "\r\n" && line != "\n") {
            return true;
        }
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status >= 400) {
            return true;  // an interim answer, or an error the client reports itself
        }
        // A redirect with a target is not the final answer, so no file is made for it. A 304, or a
        // 3xx without Location, leads nowhere and counts as final.
        if (status >= 300 && status != 304 && response_has_location) {
            last_data.reset();  // the next request re-arms the clock
            return true;
        }
        // An empty line may come again, for instance after trailers; opening the file a second
        // time would truncate the bytes already saved.
        return part_file_created || create_part_file();
    }

    // Saves one block of the body. The cancel check comes before the write, so a cancelled block
    // is not saved; false makes deliver report a short count.
    bool take(std::string_view bytes) {
        saw_data();
        if (!part_file_created && !create_part_file()) {
            return false;
        }
        if (cancelled()) {
            return false;
        }
        if (auto written = util::write_all(part_file.get(), bytes); !written) {
            stop = Stop::WriteFailed;
            stop_error = written.error();
            return false;
        }
        sum += bytes.size();
        // Progress comes in steps of at least 524288 bytes. In full blocks of 65536, the eighth
        // brings sum to 524288 and is reported, the ninth is not. The second condition reports the
        // last block, which need not complete a step.
        if (sum - last_reported >= PROGRESS_STEP_BYTES || sum == total_bytes) {
            (*progress)(sum);
            last_reported = sum;
        }
        return true;
    }
};

// The client's write and header callbacks: nothing may unwind into it.
template <bool (Transfer::*Take)(std::string_view)>
std::size_t deliver(char* data, std::size_t size, std::size_t count, void* user_data) {
    auto* transfer = static_cast<Transfer*>(user_data);
    const std::size_t length = size * count;
    try {
        // The client takes a count other than length as a failure and ends the transfer, so 0
        // stands for a refused block.
        return (transfer->*Take)(std::string_view(data, length)) ? length : 0;
    } catch (...) {
        transfer->stop = Stop::WriteFailed;
        transfer->stop_error = "unexpected failure while saving";
        return 0;
    }
}

// Called once the connection stands, before each request is sent: the wait
// for the answer starts here.
int on_request(void* user_data, char*, char*, int, int) {
    static_cast<Transfer*>(user_data)->saw_data();
    return CURL_PREREQFUNC_OK;
}

// Runs between reads, also while the connection is silent: the read timeout
// (the longest silence, head and body alike) and a cancel between reads.
int on_transfer_info(void* user_data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user_data);
    // A non-zero result aborts the transfer. Cancel is tested first, so it wins when both apply.
    return transfer->cancelled() || transfer->waited_too_long() ? 1 : 0;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// Prefers the detailed text that curl wrote into the error buffer and falls back to the generic
// text of the code when there is none.
std::string client_error_text(CURLcode code, const char* detail) {
    if (detail != nullptr && detail[0] != '\0') {
        return detail;
    }
    return curl_easy_strerror(code);
}

// Clears both download flags on every way out.
class DownloadFlags {
  public:
    DownloadFlags(std::atomic<bool>& active, std::atomic<bool>& cancel)
        : m_active(active), m_cancel(cancel) {}
    ~DownloadFlags() {
        m_active.store(false);
        m_cancel.store(false);
    }
    DownloadFlags(const DownloadFlags&) = delete;
    DownloadFlags& operator=(const DownloadFlags&) = delete;

  private:
    std::atomic<bool>& m_active;
    std::atomic<bool>& m_cancel;
};

}  // namespace

// Lets one download run at a time: the exchange from false to true succeeds for one caller, and
// others get an error at once instead of waiting. A model already verified returns success without
// a progress call.
std::expected<void, std::string> Dictation::download_default_model(
    const DownloadProgress& progress) {
    if (status().model_verified) {
        return {};
    }
    bool expected = false;
    if (!m_download_active.compare_exchange_strong(expected, true)) {
        return std::unexpected("The local voice model is already downloading.");
    }
    // Made only after the exchange succeeded; a refused caller with this guard would clear the
    // flags of the running download.
    DownloadFlags flags(m_download_active, m_download_cancel);
    // A cancel request left from before must not stop this download.
    m_download_cancel.store(false);
    return run_download(progress);
}

// Downloads into the part file, checks it, and only then touches the installed model. Failures up
// to and including the check leave that model as it was.
std::expected<void, std::string> Dictation::run_download(const DownloadProgress& progress) {
    const std::filesystem::path model_dir = m_model_path.parent_path();
    if (model_dir.empty()) {
        return std::unexpected("Could not determine the local model directory.");
    }
    if (auto created = util::create_directories(model_dir.string()); !created) {
        return std::unexpected(
            fmt::format("Could not create model directory: {}", created.error()));
    }

    initialise_curl_once();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        return std::unexpected(
            "Could not download the local voice model: the HTTP client could not start");
    }
    const std::filesystem::path part = part_path();
    Transfer transfer;
    transfer.handle = curl.get();
    transfer.part_path = &part;
    transfer.cancel = &m_download_cancel;
    transfer.progress = &progress;
    transfer.total_bytes = m_settings.model.bytes;
    // Zeroed so that an empty buffer means curl left no detail.
    char error_detail[CURL_ERROR_SIZE] = {};
    const DownloadLimits& limits = m_settings.download;
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, m_settings.model.url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, limits.max_redirects);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Statuses from 400 up end the transfer as errors, so an error page is not saved as the model.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(limits.connect_timeout.count()));
    // Not a curl option: waited_too_long enforces it from the transfer info callback.
    transfer.read_timeout = limits.read_timeout;
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, on_request);
    curl_easy_setopt(handle, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, deliver<&Transfer::take_header>);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    // A proxy's answer to CONNECT is not the head of the download.
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_transfer_info);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // Curl calls the transfer info function only while progress is switched on; the read timeout
    // and a cancel between reads depend on it.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, static_cast<long>(READ_BUFFER_BYTES));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_detail);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, deliver<&Transfer::take>);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);

    const CURLcode code = curl_easy_perform(handle);
    // Our own reason goes first: when a callback stopped the transfer, code holds just a generic
    // abort or write error.
    switch (transfer.stop) {
        case Stop::Cancelled:
            transfer.part_file.reset();
            ::unlink(part.c_str());
            return std::unexpected("Voice model download canceled.");
        case Stop::PartFileFailed:
            return std::unexpected(
                fmt::format("Could not save the local voice model: {}", transfer.stop_error));
        case Stop::WriteFailed:
            return std::unexpected(
                fmt::format("Could not save the local voice model: {}", transfer.stop_error));
        case Stop::TimedOut:
            return std::unexpected(
                fmt::format("Could not download the local voice model: {}", transfer.stop_error));
        case Stop::None:
            break;
    }
    if (code != CURLE_OK) {
        return std::unexpected(fmt::format("Could not download the local voice model: {}",
                                           client_error_text(code, error_detail)));
    }
    // An empty body still leaves a part file for the check to judge.
    if (!transfer.part_file_created && !transfer.create_part_file()) {
        return std::unexpected(
            fmt::format("Could not save the local voice model: {}", transfer.stop_error));
    }
    // Closed by hand, since a late write error can surface here, before the file is checked.
    if (::close(transfer.part_file.release()) != 0) {
        return std::unexpected(
            fmt::format("Could not save the local voice model: {}", util::os_error_text(errno)));
    }
    // Drops the connection before the long read of the check.
    curl.reset();

    if (auto verified = verify_model_file(part, m_settings.model); !verified) {
        return verified;
    }
    if (metadata_readable(m_model_path) && ::unlink(m_model_path.c_str()) != 0) {
        return std::unexpected(
            fmt::format("Could not replace the local voice model: {}", util::os_error_text(errno)));
    }
    if (::rename(part.c_str(), m_model_path.c_str()) != 0) {
        return std::unexpected(
            fmt::format("Could not install the local voice model: {}", util::os_error_text(errno)));
    }
    // Must follow the rename: the marker records the modification time of the file at
    // m_model_path.
    if (auto marked =
            write_verification_marker(m_model_path, m_verified_marker_path, m_settings.model);
        !marked) {
        return marked;
    }
    ::unlink(m_ready_marker_path.c_str());
    // Sent once everything is in place. take may already have reported the same total when the
    // last byte arrived, so that value alone does not mean installed.
    progress(m_settings.model.bytes);
    return {};
}

}  // namespace vyx_stt
