/*
 * Runs HTTP exchanges with libcurl on worker threads and hands the answers back through a
 * main-thread queue. Send checks a request and puts its job on a waiting list; a worker takes it,
 * runs Exchange without the lock, stores the response and posts it, and Deliver calls the callback
 * when the queue runs that work. Refused and cancelled requests are answered through the same
 * queue. Client, workers and queued deliveries share one State: its mutex guards the job lists,
 * and clearing its alive flag stops the workers and silences later deliveries.
 */
#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "engine/core/debug.h"
#include "engine/net/exchanges_in_flight.h"
#include "engine/net/url_check.h"

namespace engine {

// One request on its way from Send to Deliver, shared by the lists, the worker and the queued
// delivery. The worker reads the request without the lock, so it must not change once the job is
// waiting.
struct HttpClient::Job {
    RequestId id = 0;
    HttpRequest request;
    Callback done;
    // Written by the worker before the job is posted; read on delivery.
    HttpResponse response;
    // Set under State::mutex; also read by the worker's transfer loop without it.
    std::atomic<bool> cancelled{false};
    // The worker's multi handle while the transfer runs, so Cancel can wake it; under State::mutex.
    CURLM* multi = nullptr;
    // Held from the hand-over to a worker until the answer is queued for delivery.
    net::ExchangesInFlight::Token inFlight;
};

// Shared with the work posted to the queue, so that work never reaches into a destroyed client.
struct HttpClient::State {
    // Must outlive the client: a worker that saw alive as true may still add to the queue until
    // the destructor has joined it.
    MainThreadQueue* queue = nullptr;
    std::mutex mutex;
    std::condition_variable wake;
    // Goes false once, in the destructor. Workers then leave their loop, and deliveries still in
    // the queue return without touching a callback.
    bool alive = true;
    RequestId nextId = 1;
    // Jobs no worker has taken yet, oldest first. A job here is also in undelivered.
    std::deque<std::shared_ptr<Job>> waiting;
    // Holds a job from Send until Deliver erases it, whether it is waiting, running or finished,
    // so Cancel can find it in each of these stages.
    std::unordered_map<RequestId, std::shared_ptr<Job>> undelivered;
};

namespace {

constexpr std::size_t kMaxMethodLength = 32;
constexpr std::size_t kMaxHeaderNameLength = 256;
constexpr std::size_t kMaxHeaderValueLength = 8192;
constexpr std::size_t kMaxResponseHeaders = 256;
// How long a worker sleeps in one poll when nothing happens; Cancel wakes it sooner.
constexpr int kPollMilliseconds = 1000;

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Must run before a worker makes its handles. A failure is only logged; the client is still built.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK)
            Debug::LogError(std::string("HttpClient: curl_global_init failed: ") + curl_easy_strerror(code));
    });
}

bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

std::string UrlRefusal(const std::string& url) {
    std::string why = net::UrlRefusal(url, {"http", "https"});
    if (!why.empty()) return why;
    UrlHandle parsed(curl_url());
    if (!parsed) return "the URL could not be parsed";
    // With no flags set, curl insists on a scheme it supports instead of guessing one, so text
    // that only resembles a URL is turned away here.
    CURLUcode code = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
    if (code != CURLUE_OK) return std::string("the URL is malformed: ") + curl_url_strerror(code);
    char* host = nullptr;
    code = curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0);
    bool hasHost = code == CURLUE_OK && host && *host;
    // The host string is curl's allocation, so curl_free releases it, and only after hasHost has
    // read it.
    curl_free(host);
    if (!hasHost) return "the URL has no host";
    return {};
}

// Why the request cannot be sent as it is, or empty.
std::string Refusal(const HttpRequest& request) {
    std::string why = UrlRefusal(request.url);
    if (!why.empty()) return why;
    if (request.method.size() > kMaxMethodLength || !IsToken(request.method))
        return "the method " + net::QuoteForLog(request.method) + " is not a valid HTTP method";
    for (const auto& [name, value] : request.headers) {
        if (name.size() > kMaxHeaderNameLength || !IsToken(name))
            return "the header name " + net::QuoteForLog(name) + " is not valid";
        // A line break would end the header early and start another, and a zero byte would cut the
        // value, as curl receives it as a C string. The explicit length 3 keeps the zero byte in
        // the search set. The name is already known to be a token, so the message can print it
        // unquoted.
        if (value.size() > kMaxHeaderValueLength ||
            value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            return "the value of header '" + name + "' contains a line break or is too long";
    }
    // The finite test also catches NaN, which would slip past the comparison with zero. Zero means
    // no limit: Configure then leaves curl's timeout unset.
    if (!std::isfinite(request.timeoutSeconds) || request.timeoutSeconds < 0)
        return "the timeout must be zero or a positive number of seconds";
    return {};
}

// Where curl's callbacks put the reply.
struct Sink {
    HttpResponse* response = nullptr;
    std::size_t maxBody = 0;
    std::string tooLarge;  // set when a callback stopped the transfer for size
    // Points at the request's own function, which may be empty, so users test both the pointer and
    // the function. The same holds for data.
    const std::function<void(std::size_t, std::size_t)>* progress = nullptr;
    CURL* easy = nullptr;
    const std::function<bool(std::string_view)>* data = nullptr;
    bool truncateAtLimit = false;
    bool truncated = false;
    bool refusedByData = false;
    // Counted apart from the body's size, because the body stays empty when a data callback takes
    // the bytes.
    std::size_t received = 0;
};

// Called by curl for each piece of the body. Returning anything but the piece's length makes curl
// stop with CURLE_WRITE_ERROR; the flags left in the sink tell Exchange which reason it was.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t length = size * count;
    std::string& body = sink->response->body;
    // With a limit of 100 and 80 bytes received, room is 20: a piece of 20 passes, and one of 30
    // is cut or refused. The inner min keeps the unsigned subtraction from wrapping.
    const size_t room = sink->maxBody - std::min(sink->maxBody, sink->received);
    if (length > room) {
        if (sink->truncateAtLimit) {
            if (!sink->data || !*sink->data) body.append(data, room);
            sink->received += room;
            sink->truncated = true;
        } else {
            sink->tooLarge = "the reply body is larger than " + std::to_string(sink->maxBody) + " bytes";
        }
        return length == 0 ? 1 : 0;
    }
    if (sink->data && *sink->data) {
        if (!(*sink->data)(std::string_view(data, length))) {
            sink->refusedByData = true;
            // For an empty piece a return of 0 would equal its length and read as success, so 1
            // signals the stop instead.
            return length == 0 ? 1 : 0;
        }
    } else {
        body.append(data, length);
    }
    sink->received += length;
    if (sink->progress && *sink->progress) {
        // Stays negative when the server announced no length; the progress callback then gets 0 as
        // the total.
        curl_off_t announced = -1;
        curl_easy_getinfo(sink->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        (*sink->progress)(sink->received, announced > 0 ? static_cast<std::size_t>(announced) : 0);
    }
    return length;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Called by curl once per header line, which is not zero-terminated. Lines that are no header are
// skipped by returning their full length, since a shorter return would abort the transfer.
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t length = size * count;
    std::string_view line(data, length);
    HttpHeaders& headers = sink->response->headers;
    // Each answer (an interim 100, every redirect hop) starts with a status line; keep the last.
    if (line.substr(0, 5) == "HTTP/") {
        headers.clear();
        return length;
    }
    // The blank line that closes a header block ends here, before the folding test could take a
    // line of spaces for a continuation.
    if (line.empty() || Trim(line).empty()) return length;
    if (line.front() == ' ' || line.front() == '\t') {
        // An obsolete folded continuation of the previous header.
        if (!headers.empty()) (headers.back().second += ' ') += Trim(line);
        return length;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return length;  // not a header; ignore it
    // The 256th header is stored and the 257th stops the transfer. The count restarts at each
    // status line, so redirect hops do not add up.
    if (headers.size() >= kMaxResponseHeaders) {
        sink->tooLarge = "the reply has more than " + std::to_string(kMaxResponseHeaders) + " headers";
        return 0;
    }
    headers.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
    return length;
}

// Rounds up: 1.5 seconds gives 1500, and 0.0001 gives 1 rather than 0, which curl would take as no
// timeout. The cap comes before the cast, because converting a double beyond the range of long is
// undefined.
long TimeoutMilliseconds(double seconds) {
    double ms = std::ceil(seconds * 1000.0);
    if (ms >= static_cast<double>(std::numeric_limits<long>::max())) return std::numeric_limits<long>::max();
    return std::max(1L, static_cast<long>(ms));
}

// Sets every option for one exchange; returns why it could not, or empty.
std::string Configure(CURL* easy, const HttpRequest& request, Sink& sink, HeaderList& headerList,
                      char* errorBuffer) {
    bool ok = true;
    // Failure sticks: once one option is refused, ok stays false, so a test after a group of calls
    // covers them all.
    auto check = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
    check(curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()));
    // Keeps curl from using signals for its timeouts, which is not workable with several threads
    // running transfers.
    check(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    // A redirect must not turn an exchange into a file read or any other protocol.
    check(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    check(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    check(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L));
    check(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(HttpRequest::kMaxRedirects)));
    if (request.timeoutSeconds > 0)
        check(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, TimeoutMilliseconds(request.timeoutSeconds)));
    check(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer));
    check(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody));
    check(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink));
    check(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, ReadHeader));
    check(curl_easy_setopt(easy, CURLOPT_HEADERDATA, &sink));
    check(curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""));
    // A cut reply must still report its status, so the announced length is not refused up front.
    if (!request.truncateAtLimit)
        check(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                               static_cast<curl_off_t>(std::min<std::size_t>(
                                   request.maxResponseBytes, std::numeric_limits<curl_off_t>::max()))));
    if (!ok) return "this libcurl lacks a required option";

    const std::string& method = request.method;
    const std::string& body = request.body;
    // The comparison is case-sensitive, so "get" goes out as a custom method spelled that way. A
    // GET that carries a body also takes the last branch.
    if (method == "GET" && body.empty()) {
        check(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
    } else if (method == "HEAD" && body.empty()) {
        check(curl_easy_setopt(easy, CURLOPT_NOBODY, 1L));
    } else {
        // POST needs no custom name, since setting the post fields selects it. A custom name would
        // also be repeated after redirects where curl otherwise changes POST to GET.
        if (method != "POST") check(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str()));
        if (method == "POST" || !body.empty()) {
            // The explicit size lets the body contain zero bytes. curl keeps only the pointer
            // given next, so the request must stay alive and unchanged until the transfer ends.
            check(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())));
            check(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data()));
        }
    }

    bool callerSetExpect = false;
    curl_slist* list = nullptr;
    // On failure curl returns null and leaves the old list intact, so list is kept and can still
    // be freed.
    auto append = [&list, &ok](const std::string& line) {
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (grown)
            list = grown;
        else
            ok = false;
    };
    for (const auto& [name, value] : request.headers) {
        callerSetExpect = callerSetExpect || net::EqualsIgnoreCase(name, "Expect");
        // curl sends "Name;" as a header with an empty value; "Name:" would remove it.
        append(value.empty() ? name + ";" : name + ": " + value);
    }
    // Waiting for "100 Continue" before a body only costs a round trip against our servers.
    if (!callerSetExpect) append("Expect:");
    // Takes ownership before the result is tested, so a partly built list is freed too. curl does
    // not copy the list; the caller's headerList must outlast the transfer.
    headerList.reset(list);
    check(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList.get()));
    if (!ok) return "the request could not be prepared";
    return {};
}

// Runs one transfer to its end on the calling worker, and turns curl's result and the sink's flags
// into a response. The easy handle is off the multi handle again on each return, ready for the
// next job.
HttpResponse Exchange(CURL* easy, CURLM* multi, const HttpRequest& request,
                      const std::atomic<bool>& cancelled) {
    HttpResponse response;
    Sink sink;
    sink.response = &response;
    sink.maxBody = request.maxResponseBytes;
    sink.progress = &request.onBodyProgress;
    sink.easy = easy;
    sink.data = &request.onBodyData;
    sink.truncateAtLimit = request.truncateAtLimit;
    HeaderList headerList;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The handle is reused between jobs, and its options still point into the previous call's
    // locals, so they are cleared before anything else is set.
    curl_easy_reset(easy);
    std::string why = Configure(easy, request, sink, headerList, errorBuffer);
    if (!why.empty()) return HttpResponse::Failed(HttpFailure::Network, why);

    CURLMcode multiCode = curl_multi_add_handle(multi, easy);
    if (multiCode != CURLM_OK)
        return HttpResponse::Failed(HttpFailure::Network, curl_multi_strerror(multiCode));
    int running = 1;
    while (!cancelled.load(std::memory_order_acquire)) {
        multiCode = curl_multi_perform(multi, &running);
        if (multiCode != CURLM_OK || running == 0) break;
        // curl shortens the wait to its own deadlines (timeouts, retries).
        multiCode = curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
        if (multiCode != CURLM_OK) break;
    }
    bool finished = false;
    CURLcode result = CURLE_OK;
    int left = 0;
    // Read before the handle is removed, because removal invalidates its messages; the result is
    // copied out for the same reason.
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            finished = true;
            result = message->data.result;
        }
    }
    // Also ends a transfer that was cut short by cancelling. Without it the handle could not be
    // added again for the next job.
    curl_multi_remove_handle(multi, easy);

    // Tested first, so a cancelled request reports that even if the transfer finished or failed
    // meanwhile.
    if (cancelled.load(std::memory_order_acquire))
        return HttpResponse::Failed(HttpFailure::Cancelled, "cancelled");
    if (multiCode != CURLM_OK)
        return HttpResponse::Failed(HttpFailure::Network, curl_multi_strerror(multiCode));
    if (!finished) return HttpResponse::Failed(HttpFailure::Network, "the transfer stopped without a result");
    if (result != CURLE_OK) {
        std::string detail =
            errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(result));
        if (result == CURLE_OPERATION_TIMEDOUT) return HttpResponse::Failed(HttpFailure::Timeout, detail);
        // Stopping at the limit was asked for, so this write error counts as an answer: the real
        // status is kept and the body is marked as cut.
        if (result == CURLE_WRITE_ERROR && sink.truncated) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            response.status = status;
            response.truncated = true;
            return response;
        }
        if (result == CURLE_WRITE_ERROR && sink.refusedByData)
            return HttpResponse::Failed(HttpFailure::Network, "the reply body could not be stored");
        if (result == CURLE_WRITE_ERROR && !sink.tooLarge.empty())
            return HttpResponse::Failed(HttpFailure::TooLarge, sink.tooLarge);
        // Here curl itself gave up because of the announced length; a body that only proves too
        // long while arriving is caught by WriteBody.
        if (result == CURLE_FILESIZE_EXCEEDED)
            return HttpResponse::Failed(
                HttpFailure::TooLarge,
                "the reply body is larger than " + std::to_string(request.maxResponseBytes) + " bytes");
        return HttpResponse::Failed(HttpFailure::Network, detail);
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    return response;
}

}  // namespace

HttpClient::HttpClient(MainThreadQueue& queue, int workerCount) : state(std::make_shared<State>()) {
    InitCurlOnce();
    state->queue = &queue;
    // Asking for 0 workers gives 1, so waiting jobs are always served, and asking for 100 gives
    // 64.
    int count = std::clamp(workerCount, 1, 64);
    workers.reserve(static_cast<std::size_t>(count));
    // Each thread holds the shared state rather than the client. The queue pointer is set before
    // this, so workers can read it without the lock.
    for (int i = 0; i < count; ++i) workers.emplace_back([shared = state] { RunWorker(shared); });
}

HttpClient::~HttpClient() {
    // The callbacks are destroyed here, on the destroying thread, rather than on a worker.
    std::vector<Callback> dropped;
    {
        std::lock_guard lock(state->mutex);
        state->alive = false;
        // Covers running jobs as well: the flag ends their loop, and the wakeup spares the join
        // below a full poll interval.
        for (auto& [id, job] : state->undelivered) {
            job->cancelled.store(true, std::memory_order_release);
            if (job->multi) curl_multi_wakeup(job->multi);
            dropped.push_back(std::move(job->done));
        }
        state->undelivered.clear();
        // Dropping jobs that never started also releases their in-flight tokens, so a wait on that
        // count is not held up by them.
        state->waiting.clear();
    }
    state->wake.notify_all();
    for (auto& worker : workers) worker.join();
}

// Returns an id even for a refused request, whose failure arrives through the callback like any
// other answer. The checks run before the lock is taken, so they do not hold up the workers.
HttpClient::RequestId HttpClient::Send(HttpRequest request, Callback done) {
    auto job = std::make_shared<Job>();
    job->request = std::move(request);
    job->done = std::move(done);
    std::string refusal = Refusal(job->request);
    bool post = false;
    {
        std::lock_guard lock(state->mutex);
        job->id = state->nextId++;
        state->undelivered.emplace(job->id, job);
        if (!refusal.empty()) {
            job->response = HttpResponse::Failed(HttpFailure::Refused, refusal);
            post = true;
        } else if (state->waiting.size() >= kMaxWaiting) {
            // Only jobs no worker has taken count towards this limit; those already running do
            // not.
            refusal = "more than " + std::to_string(kMaxWaiting) + " requests are waiting";
            job->response = HttpResponse::Failed(HttpFailure::Refused, refusal);
            post = true;
        } else {
            // Taken before a worker can see the job, so the count cannot read zero while this
            // request is pending. Refused requests never get a token.
            job->inFlight = net::ExchangesInFlight::Begin();
            state->waiting.push_back(job);
        }
    }
    // Copied now, because the refused branch moves the job pointer away.
    RequestId id = job->id;
    if (post) {
        Debug::LogError("HttpClient: refused " + net::QuoteForLog(job->request.method) + " " +
                        net::QuoteForLog(job->request.url) + ": " + refusal);
        Post(state, std::move(job));
    } else {
        state->wake.notify_one();
    }
    return id;
}

// True means this call cancelled the request, and its callback will get a Cancelled failure unless
// the client is destroyed first. An unknown or delivered id, or a second call, gives false.
bool HttpClient::Cancel(RequestId id) {
    std::shared_ptr<Job> unstarted;
    {
        std::lock_guard lock(state->mutex);
        auto found = state->undelivered.find(id);
        if (found == state->undelivered.end()) return false;
        const std::shared_ptr<Job>& job = found->second;
        if (job->cancelled.exchange(true, std::memory_order_acq_rel)) return false;
        auto waiting = std::find(state->waiting.begin(), state->waiting.end(), job);
        if (waiting != state->waiting.end()) {
            unstarted = job;
            // Off the list, no worker will pick the job up, so this call has to post the answer
            // itself.
            state->waiting.erase(waiting);
        } else if (job->multi) {
            // A worker clears this pointer under the same mutex before its handle can go away, so
            // the handle is alive here.
            curl_multi_wakeup(job->multi);
        }
        // Otherwise the answer is already on its way and delivery turns it into "cancelled".
    }
    // Done after unlocking, since delivery takes the same mutex.
    if (unstarted) Post(state, std::move(unstarted));
    return true;
}

HttpClient& HttpClient::Default() {
    // Built on the first call, which starts the worker threads; its destructor joins them when the
    // process exits.
    static HttpClient client;
    return client;
}

void HttpClient::RunWorker(const std::shared_ptr<State>& state) {
    EasyHandle easy(curl_easy_init());
    MultiHandle multi(curl_multi_init());
    // The worker carries on without handles and answers each job it takes with a failure, so
    // callbacks are still called.
    if (!easy || !multi) Debug::LogError("HttpClient: a worker could not create its curl handles");
    while (true) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return !state->alive || !state->waiting.empty(); });
            // Tested before the list is touched: at shutdown, waiting jobs are abandoned rather
            // than sent.
            if (!state->alive) return;
            job = std::move(state->waiting.front());
            state->waiting.pop_front();
            // Set under the same lock that takes the job off the list, so Cancel finds it either
            // waiting or with a handle to wake, with no gap between.
            job->multi = multi.get();
        }
        HttpResponse response = (easy && multi)
                                    ? Exchange(easy.get(), multi.get(), job->request, job->cancelled)
                                    : HttpResponse::Failed(HttpFailure::Network, "curl is not available");
        bool post = false;
        {
            std::lock_guard lock(state->mutex);
            job->multi = nullptr;
            job->response = std::move(response);
            // When the client is going away the answer is dropped, and the job's token is released
            // as the job is destroyed.
            post = state->alive;
        }
        if (post) Post(state, std::move(job));
    }
}

// Queues the delivery of a job that is refused, cancelled before it started, or finished. Call it
// without holding the mutex.
void HttpClient::Post(const std::shared_ptr<State>& state, std::shared_ptr<Job> job) {
    // Released only once the answer is queued, so a frame loop waiting on the count sees it.
    net::ExchangesInFlight::Token held = std::move(job->inFlight);
    // The queued work owns the state and the job, so it can run after the client is gone and find
    // alive false.
    state->queue->Add([state, job = std::move(job)] { Deliver(state, job); });
    held.Release();
}

void HttpClient::Deliver(const std::shared_ptr<State>& state, const std::shared_ptr<Job>& job) {
    Callback done;
    HttpResponse response;
    {
        std::lock_guard lock(state->mutex);
        if (!state->alive) return;
        // Erasing claims the job: a second delivery of the same id finds nothing and returns, so a
        // callback runs at most once.
        if (state->undelivered.erase(job->id) == 0) return;
        done = std::move(job->done);
        // Read under the mutex that Cancel holds, so once Cancel has returned true a finished
        // answer is still replaced by the failure.
        response = job->cancelled.load(std::memory_order_acquire)
                       ? HttpResponse::Failed(HttpFailure::Cancelled, "cancelled")
                       : std::move(job->response);
    }
    // Called after unlocking, so the callback may itself call Send or Cancel, which would
    // otherwise deadlock. An empty callback is allowed and the answer is discarded.
    if (done) done(std::move(response));
}

}  // namespace engine
