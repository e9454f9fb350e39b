#pragma once
// An HTTP client for tests that never touches the network: it records each request and
// leaves it running until the test ends it with Answer or Fail, whose callback then
// runs on the test's thread.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/HttpClient.h"

namespace net {

class RecordingHttpClient final : public HttpClient {
  public:
    struct Request {
        HttpRequest request;
        HttpCallback done;
    };

    void Get(const HttpRequest& request, HttpCallback done) override {
        requests.push_back({request, std::move(done)});
    }

    std::vector<std::string> Urls() const {
        std::vector<std::string> urls;
        for (const Request& r : requests) urls.push_back(r.request.url);
        return urls;
    }
    void Answer(size_t index, int status, std::string body = "") {
        HttpResult result;
        result.answered = true;
        result.status = status;
        result.body = std::move(body);
        End(index, result);
    }
    void Fail(size_t index, std::string failureName, std::string failure) {
        HttpResult result;
        result.failureName = std::move(failureName);
        result.failure = std::move(failure);
        End(index, result);
    }

    std::vector<Request> requests;

  private:
    void End(size_t index, const HttpResult& result) {
        HttpCallback done = std::exchange(requests.at(index).done, {});
        if (done) done(result);
    }
};

}  // namespace net
