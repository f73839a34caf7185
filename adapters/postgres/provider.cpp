// Registration of the PostgreSQL provider and the connection keywords.
#include <cctype>
#include <memory>
#include <mutex>
#include <string>

#include "adapters/postgres/internal.h"

namespace vmbgrid::postgres {

namespace {

class PostgresProvider final : public data::Provider {
 public:
  explicit PostgresProvider(std::string name) : name_(std::move(name)) {}
  std::string Name() const override { return name_; }
  std::unique_ptr<data::ProviderSession> Open(const data::ConnectionProperties& props) override {
    return std::make_unique<Session>(props);
  }

 private:
  std::string name_;
};

std::string Compact(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c != ' ' && c != '_' && c != '-')
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

}  // namespace

void Register() {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  // Looked up each time, so that a registry emptied by a test gets the provider back.
  for (const char* name : {"PostgreSQL", "postgres", "pgsql"}) {
    if (!data::FindProvider(name)) data::RegisterProvider(std::make_shared<PostgresProvider>(name));
  }
}

bool IsServerConnectionString(const std::string& text) {
  std::string head;
  for (char c : text.substr(0, 13))
    head += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head.rfind("postgresql://", 0) == 0 || head.rfind("postgres://", 0) == 0 ||
         head.rfind("provider=", 0) == 0;
}

std::string WithoutPassword(const std::string& text) {
  std::string out = text;
  // "scheme://user:secret@host"
  const size_t scheme = out.find("://");
  if (scheme != std::string::npos) {
    const size_t at = out.find('@', scheme + 3);
    const size_t colon = out.find(':', scheme + 3);
    if (at != std::string::npos && colon != std::string::npos && colon < at)
      out.replace(colon + 1, at - colon - 1, "***");
  }
  // "Password=secret;", "password=secret " (also inside a quoted Data Source)
  std::string lower;
  for (char c : out) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* key : {"password=", "pwd="}) {
    for (size_t pos = lower.find(key); pos != std::string::npos; pos = lower.find(key, pos + 1)) {
      const size_t from = pos + std::char_traits<char>::length(key);
      size_t to = from;
      while (to < out.size() && out[to] != ';' && out[to] != ' ' && out[to] != '&' &&
             out[to] != '"')
        ++to;
      out.replace(from, to - from, "***");
      lower.replace(from, to - from, "***");
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> ConnectionKeywords(
    const data::ConnectionProperties& props) {
  std::vector<std::pair<std::string, std::string>> kw;
  // The expanded Data Source comes first, so that explicit keys win over it.
  for (const auto& [key, value] : props.Items()) {
    if (Compact(key) == "datasource" && !value.empty()) {
      const bool expanded =
          value.find("://") != std::string::npos || value.find('=') != std::string::npos;
      kw.emplace_back(expanded ? "dbname" : "host", value);
    }
  }
  for (const auto& [key, value] : props.Items()) {
    const std::string k = Compact(key);
    if (k == "provider" || k == "datasource") continue;
    std::string libpq;
    if (k == "host" || k == "server" || k == "hostaddr") {
      libpq = k == "hostaddr" ? "hostaddr" : "host";
    } else if (k == "port") {
      libpq = "port";
    } else if (k == "database" || k == "initialcatalog" || k == "dbname") {
      libpq = "dbname";
    } else if (k == "userid" || k == "user" || k == "username" || k == "uid") {
      libpq = "user";
    } else if (k == "password" || k == "pwd") {
      libpq = "password";
    } else if (k == "connecttimeout" || k == "timeout") {
      libpq = "connect_timeout";
    } else if (k == "sslmode") {
      libpq = "sslmode";
    } else if (k == "applicationname") {
      libpq = "application_name";
    } else if (k == "passfile" || k == "service" || k == "sslrootcert" || k == "sslcert" ||
               k == "sslkey" || k == "targetsessionattrs") {
      libpq = k == "targetsessionattrs" ? "target_session_attrs" : k;
    } else {
      throw VMError(errc::kInvalidArgument, kSource,
                    "Die Angabe \"" + key +
                        "\" im Verbindungstext ist für PostgreSQL unbekannt (möglich sind Host, "
                        "Port, Database, User ID, Password, Connect Timeout, SSL Mode und Data "
                        "Source).");
    }
    kw.emplace_back(libpq, value);
  }
  bool hasTimeout = false, hasName = false;
  for (const auto& [k, v] : kw) {
    const bool expanded = k == "dbname";
    hasTimeout = hasTimeout || k == "connect_timeout" ||
                 (expanded && v.find("connect_timeout") != std::string::npos);
    hasName = hasName || k == "application_name" ||
              (expanded && v.find("application_name") != std::string::npos);
  }
  // A server that does not answer must not freeze the form for minutes.
  if (!hasTimeout) kw.emplace_back("connect_timeout", "10");
  if (!hasName) kw.emplace_back("application_name", "VMBGrid");
  kw.emplace_back("client_encoding", "UTF8");
  return kw;
}

}  // namespace vmbgrid::postgres
