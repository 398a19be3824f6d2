#include "update/http_client.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "helpers/temporary_folder.h"
#include "profiles/scoped_environment.h"
#include "update/loopback_http_server.h"
#include "update/without_proxy_variables.h"

namespace brontal {
namespace {

using test::CannedResponse;
using test::LoopbackHttpServer;
using test::OkResponse;
using test::RequestLine;
using ::testing::StartsWith;
using Buffer = std::array<char, kResponseBufferSize>;

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

std::string ClosedUrl(std::string_view path) {
  return "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + std::string(path);
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::filesystem::path> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) entries.push_back(entry.path().filename());
  return entries;
}

class HttpClientTest : public ::testing::Test {
 private:
  test::WithoutProxyVariables without_proxy_variables_;
};

TEST_F(HttpClientTest, PostsTheFormHeadersInOrderAndTheBodyWithItsZero) {
  LoopbackHttpServer server([](const std::string&) { return OkResponse(R"({"name":"AP"})"); });
  const std::string body("app_key=NULL&version=105", 25);
  Buffer response{};
  HttpClient client;

  EXPECT_EQ(client.SendRequest("POST", server.Url("/api/updates"), body, response, false), 13u);
  EXPECT_STREQ(response.data(), R"({"name":"AP"})");
  EXPECT_EQ(client.LastError(), 0);
  EXPECT_THAT(server.Requests(), ::testing::ElementsAre("POST /api/updates HTTP/1.1\r\n"
                                                        "Host: 127.0.0.1:" +
                                                        std::to_string(server.port()) +
                                                        "\r\n"
                                                        "User-Agent: WinHTTP Client/1.0\r\n"
                                                        "Content-Length: 25\r\n"
                                                        "Content-Type: application/x-www-form-urlencoded\r\n"
                                                        "Accept:application/prs.Drumo.v1+json\r\n"
                                                        "\r\n" +
                                                        body));
}

TEST_F(HttpClientTest, TakesGetAndPostInAnyCase) {
  LoopbackHttpServer server([](const std::string&) { return OkResponse("x"); });
  const std::pair<const char*, const char*> methods[] = {{"POST", "POST"}, {"post", "POST"}, {"Get", "GET"}};
  HttpClient client;
  for (const auto& [given, sent] : methods) {
    SCOPED_TRACE(given);
    Buffer response{};
    EXPECT_EQ(client.SendRequest(given, server.Url("/updates"), "", response, false), 1u);
    EXPECT_EQ(RequestLine(server.Requests().back()), std::string(sent) + " /updates HTTP/1.1");
  }
}

TEST_F(HttpClientTest, RefusesWhatItCannotPrepareWithoutSendingAnything) {
  LoopbackHttpServer server([](const std::string&) { return OkResponse("x"); });
  const std::string port = std::to_string(server.port());
  struct Case {
    const char* method;
    std::string url;
    int error;
  };
  const Case cases[] = {
      {"PUT", server.Url("/updates"), kErrorUnsupportedMethod},
      {"", server.Url("/updates"), kErrorUnsupportedMethod},
      {"POSTS", server.Url("/updates"), kErrorUnsupportedMethod},
      {"POST", "", kErrorEmptyUrl},
      {"PUT", "", kErrorEmptyUrl},
      {"POST", "ftp://127.0.0.1:" + port + "/updates", CURLE_UNSUPPORTED_PROTOCOL},
      {"POST", "file:///etc/hostname", CURLE_UNSUPPORTED_PROTOCOL},
      {"POST", "127.0.0.1:" + port + "/updates", CURLE_URL_MALFORMAT},
      {"POST", "http://", CURLE_URL_MALFORMAT},
      {"POST", server.Url("/a") + '\0' + "b", CURLE_URL_MALFORMAT},
  };
  HttpClient client;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.url);
    Buffer response{};
    EXPECT_EQ(client.SendRequest(c.method, c.url, "body", response, false), std::nullopt);
    EXPECT_EQ(client.LastError(), c.error);
    EXPECT_EQ(response[0], '\0');
  }
  EXPECT_THAT(server.Requests(), ::testing::IsEmpty());
}

TEST_F(HttpClientTest, AnUnreachableServerGivesNoLinkServer) {
  Buffer response{};
  HttpClient client;
  EXPECT_EQ(client.SendRequest("POST", ClosedUrl("/api/updates"), "app_key=NULL", response, false), 0u);
  EXPECT_STREQ(response.data(), "NO_LINK_SERVER");
  EXPECT_EQ(client.LastError(), CURLE_COULDNT_CONNECT);
}

TEST_F(HttpClientTest, KeepsAtMost102399BytesOfTheResponse) {
  for (const std::size_t size : {kResponseCapacity - 1, kResponseCapacity, kResponseBufferSize, 150000ul}) {
    SCOPED_TRACE(size);
    const std::string body = Pattern(size);
    LoopbackHttpServer server([&](const std::string&) { return OkResponse(body); });
    Buffer response;
    response.fill('#');  // the terminating zero must come from the client
    HttpClient client;
    const std::size_t kept = std::min(size, kResponseCapacity);
    EXPECT_EQ(client.SendRequest("POST", server.Url("/big"), "", response, false), kept);
    EXPECT_EQ(client.LastError(), 0);
    EXPECT_EQ(std::string_view(response.data()), std::string_view(body).substr(0, kept));
  }
}

TEST_F(HttpClientTest, RetriesThroughTheEnvironmentProxyUnlessNoProxyExemptsTheHost) {
  struct Case {
    const char* no_proxy;
    bool through_proxy;
  };
  for (const Case c : {Case{"", true}, Case{"127.0.0.1", false}}) {
    SCOPED_TRACE(c.no_proxy);
    LoopbackHttpServer proxy([](const std::string&) { return OkResponse("via proxy"); });
    testing::ScopedEnvironment http_proxy("http_proxy", proxy.Url(""));
    testing::ScopedEnvironment no_proxy("no_proxy", c.no_proxy);
    const std::string target = ClosedUrl("/api/updates");
    Buffer response{};
    HttpClient client;
    const auto stored = client.SendRequest("POST", target, "a=1", response, false);
    if (c.through_proxy) {
      EXPECT_EQ(stored, 9u);
      EXPECT_STREQ(response.data(), "via proxy");
      ASSERT_EQ(proxy.Requests().size(), 1u);
      EXPECT_EQ(RequestLine(proxy.Requests()[0]), "POST " + target + " HTTP/1.1");
    } else {
      EXPECT_EQ(stored, 0u);
      EXPECT_STREQ(response.data(), "NO_LINK_SERVER");
      EXPECT_THAT(proxy.Requests(), ::testing::IsEmpty());
    }
  }
}

// Closing the settings window must not wait for a service that never answers.
TEST_F(HttpClientTest, AStopRequestEndsARequestWithinASecond) {
  std::uint16_t port = 0;
  const UniqueFd silent = test::ListenOnLoopback(port);  // takes the connection, never answers
  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop.request_stop();
  });
  Buffer response{};
  HttpClient client;
  const auto start = std::chrono::steady_clock::now();
  const auto stored = client.SendRequest("POST", "http://127.0.0.1:" + std::to_string(port) + "/api/updates", "a=1",
                                         response, false, stop.get_token());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300 + 1000));
  EXPECT_EQ(client.LastError(), CURLE_ABORTED_BY_CALLBACK);
  EXPECT_EQ(stored, 0u);
}

TEST_F(HttpClientTest, UsesTheConfiguredProxyOnlyWhenAsked) {
  LoopbackHttpServer proxy([](const std::string&) { return OkResponse("via proxy"); });
  HttpClientSettings settings;
  settings.proxy = proxy.Url("");
  settings.proxy_user = "user";
  settings.proxy_password = "secret";
  HttpClient client(settings);
  const std::string target = ClosedUrl("/api/updates");

  Buffer direct{};
  EXPECT_EQ(client.SendRequest("POST", target, "", direct, false), 0u);
  EXPECT_STREQ(direct.data(), "NO_LINK_SERVER");
  EXPECT_THAT(proxy.Requests(), ::testing::IsEmpty());

  Buffer proxied{};
  EXPECT_EQ(client.SendRequest("POST", target, "", proxied, true), 9u);
  ASSERT_EQ(proxy.Requests().size(), 1u);
  EXPECT_EQ(RequestLine(proxy.Requests()[0]), "POST " + target + " HTTP/1.1");
  EXPECT_THAT(proxy.Requests()[0], ::testing::HasSubstr("\r\nProxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"));
}

// Self-signed for 127.0.0.1, made for this test only; no authority vouches for it.
constexpr const char* kSelfSigned = R"(-----BEGIN CERTIFICATE-----
MIIBkTCCATagAwIBAgIUU6mpgMsFKMftRTDdKY1lv5mfpsYwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMDA2NTI0MFoYDzIxMjYxMTE2
MDY1MjQwWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARe22eRmO5y+/HlAWaoMHP9fthvlyj6lTJ4nWW7+60Ga1FC5hKMNRee
Qz10e+YbtE791g022ccaNd9ShvisNZ/ko2QwYjAdBgNVHQ4EFgQUbAWe+ZPbXe7R
DJvSa/eCeFN/Rv8wHwYDVR0jBBgwFoAUbAWe+ZPbXe7RDJvSa/eCeFN/Rv8wDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0kAMEYC
IQDgUJjuwGNe3Fsz0++lubQ63C1Z1P5DLuQqBPEDbvz+IgIhALIi6ka+cNknB2QX
luGtBord1ipDKMiYKRhhx7o+aeQ4
-----END CERTIFICATE-----
-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgWb0zEzcZ7Aj32J8g
MGzHYn23tGmK0PI38QBfh2xVWumhRANCAARe22eRmO5y+/HlAWaoMHP9fthvlyj6
lTJ4nWW7+60Ga1FC5hKMNReeQz10e+YbtE791g022ccaNd9ShvisNZ/k
-----END PRIVATE KEY-----
)";

// Offers kSelfSigned to one client; true when that client completed the handshake.
bool ServeSelfSignedHandshake(int listener) {
  UniqueFd connection(::accept(listener, nullptr, nullptr));
  const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_server_method()), &SSL_CTX_free);
  const std::unique_ptr<BIO, decltype(&BIO_free)> pem(BIO_new_mem_buf(kSelfSigned, -1), &BIO_free);
  const std::unique_ptr<X509, decltype(&X509_free)> certificate(PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr),
                                                                &X509_free);
  const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      PEM_read_bio_PrivateKey(pem.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  if (!connection || !context || !certificate || !key ||
      SSL_CTX_use_certificate(context.get(), certificate.get()) != 1 ||
      SSL_CTX_use_PrivateKey(context.get(), key.get()) != 1)
    return false;
  const std::unique_ptr<SSL, decltype(&SSL_free)> tls(SSL_new(context.get()), &SSL_free);
  return tls && SSL_set_fd(tls.get(), connection.get()) == 1 && SSL_accept(tls.get()) == 1;
}

// The packages fetched through this client reach the user as ours: a certificate
// nobody vouches for must stop the request before anything is sent.
TEST_F(HttpClientTest, RefusesAServerWhoseCertificateNoAuthorityVouchesFor) {
  std::uint16_t port = 0;
  const UniqueFd listener = test::ListenOnLoopback(port);
  bool handshake_completed = true;
  std::jthread server([&] { handshake_completed = ServeSelfSignedHandshake(listener.get()); });
  Buffer response{};
  HttpClient client;

  const auto stored =
      client.SendRequest("POST", "https://127.0.0.1:" + std::to_string(port) + "/api/updates", "", response, false);
  ::shutdown(listener.get(), SHUT_RDWR);  // frees the server should the client never have connected
  server.join();

  EXPECT_EQ(stored, 0u);
  EXPECT_STREQ(response.data(), "NO_LINK_SERVER");
  EXPECT_EQ(client.LastError(), CURLE_PEER_FAILED_VERIFICATION);
  EXPECT_FALSE(handshake_completed);
}

struct Progress {
  std::uint64_t total;
  std::uint64_t received;
  int row;
  bool operator==(const Progress&) const = default;
};

void PrintTo(const Progress& p, std::ostream* out) {
  *out << "(" << p.total << ", " << p.received << ", " << p.row << ")";
}

// The package at /package.exe, its size announced to HEAD; /moved.exe redirects there.
LoopbackHttpServer::Handler PackageServer(const std::string& package) {
  return [package](const std::string& request) {
    if (RequestLine(request).find(" /moved.exe ") != std::string::npos)
      return CannedResponse("HTTP/1.1 302 Found\r\nLocation: /package.exe\r\nContent-Length: 0\r\n");
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(package.size()) + "\r\n";
    return request.starts_with("HEAD ") ? CannedResponse(head) : CannedResponse(head, package);
  };
}

TEST_F(HttpClientTest, DownloadsWithBoundedRisingReportsAndReplacesTheOldFile) {
  const std::string package = Pattern(100000);
  LoopbackHttpServer server(PackageServer(package));
  for (const char* path : {"/package.exe", "/moved.exe"}) {
    SCOPED_TRACE(path);
    test::TemporaryFolder folder;
    const auto destination = folder.path() / "Mouse.exe";
    std::ofstream(destination) << "old package";
    std::vector<Progress> calls;
    HttpClient client;

    client.DownloadFile(
        server.Url(path), destination,
        [&](auto total, auto received, int row) {
          // The finished file is in place by the time the last piece is reported.
          if (received == total) {
            EXPECT_EQ(FileText(destination), package);
          }
          calls.push_back({total, received, row});
        },
        3);

    EXPECT_EQ(client.LastError(), 0);
    EXPECT_EQ(FileText(destination), package);
    EXPECT_EQ(std::filesystem::status(destination).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    EXPECT_THAT(FolderEntries(folder.path()), ::testing::ElementsAre("Mouse.exe"));
    // However the blocks arrive, listeners hear of at most one per step and the end.
    ASSERT_LE(calls.size(), HttpClient::kProgressSteps + 1);
    EXPECT_EQ(calls.back(), (Progress{package.size(), package.size(), 3}));
    std::uint64_t previous = 0;
    for (const Progress& call : calls) {
      EXPECT_EQ(call.total, package.size());
      EXPECT_EQ(call.row, 3);
      EXPECT_GT(call.received, previous);
      if (call.received < package.size()) {
        EXPECT_GE(call.received - previous, package.size() / HttpClient::kProgressSteps);
      }
      previous = call.received;
    }
  }
}

// One faulty answer per path; every announced size is 5000 bytes.
std::string FaultyAnswer(const std::string& request) {
  const std::string line = RequestLine(request);
  const bool head = request.starts_with("HEAD ");
  const std::string announced = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n";
  if (line.find(" /closes-early.exe ") != std::string::npos)
    return CannedResponse(announced, head ? "" : Pattern(2500));
  if (line.find(" /longer.exe ") != std::string::npos)
    return head ? CannedResponse(announced) : OkResponse(Pattern(30000));
  if (line.find(" /no-length.exe ") != std::string::npos) return CannedResponse("HTTP/1.1 200 OK\r\n", "whole body");
  if (line.find(" /empty.exe ") != std::string::npos) return OkResponse("");
  // Refused on its announced size alone: no body is ever asked for.
  if (line.find(" /huge.exe ") != std::string::npos)
    return head ? CannedResponse("HTTP/1.1 200 OK\r\nContent-Length: 5001\r\n") : OkResponse(Pattern(5001));
  return CannedResponse("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n", "not found");
}

TEST_F(HttpClientTest, AFailedDownloadReportsTotalZeroAndLeavesTheOldFileAlone) {
  LoopbackHttpServer server(FaultyAnswer);
  struct Case {
    std::string url;
    int error;
    // Unset where the client may stop at any block.
    std::optional<std::uint64_t> received;
  };
  const Case cases[] = {
      {server.Url("/closes-early.exe"), CURLE_PARTIAL_FILE, 2500},
      {server.Url("/longer.exe"), CURLE_WRITE_ERROR, std::nullopt},
      {server.Url("/no-length.exe"), CURLE_WEIRD_SERVER_REPLY, 0},
      {server.Url("/empty.exe"), CURLE_WEIRD_SERVER_REPLY, 0},
      {server.Url("/missing.exe"), CURLE_HTTP_RETURNED_ERROR, 0},
      {ClosedUrl("/package.exe"), CURLE_COULDNT_CONNECT, 0},
      {server.Url("/huge.exe"), CURLE_FILESIZE_EXCEEDED, 0},
      {"", kErrorEmptyUrl, 0},
      {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/package.exe", CURLE_UNSUPPORTED_PROTOCOL, 0},
  };
  for (const Case& c : cases) {
    for (const bool had_old_file : {false, true}) {
      SCOPED_TRACE(c.url + (had_old_file ? ", old file" : ", no old file"));
      test::TemporaryFolder folder;
      const auto destination = folder.path() / "Mouse.exe";
      if (had_old_file) std::ofstream(destination) << "old package";
      std::vector<Progress> calls;
      HttpClient client;

      client.DownloadFile(
          c.url, destination,
          [&](auto total, auto received, int row) {
            calls.push_back({total, received, row});
          },
          5, {}, 5000);

      EXPECT_EQ(client.LastError(), c.error);
      ASSERT_FALSE(calls.empty());
      EXPECT_EQ(calls.back().total, 0u);
      EXPECT_EQ(calls.back().row, 5);
      if (c.received) {
        EXPECT_EQ(calls.back().received, *c.received);
      }
      for (std::size_t i = 0; i + 1 < calls.size(); ++i) EXPECT_EQ(calls[i].total, 5000u);
      if (had_old_file) {
        EXPECT_EQ(FileText(destination), "old package");
        EXPECT_THAT(FolderEntries(folder.path()), ::testing::ElementsAre("Mouse.exe"));
      } else {
        EXPECT_THAT(FolderEntries(folder.path()), ::testing::IsEmpty());
      }
    }
  }
}

}  // namespace
}  // namespace brontal
