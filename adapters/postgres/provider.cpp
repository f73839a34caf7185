// Registration of the PostgreSQL provider and the connection keywords.
#include <cctype>
#include <cerrno>
#include <cstdlib>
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

namespace {

std::string Trimmed(const std::string& text) {
  const size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  return text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
}

// "scheme://...": a URI, whatever provider its scheme names.
bool IsUri(const std::string& t) {
  size_t s = 0;
  while (s < t.size() && (std::isalnum(static_cast<unsigned char>(t[s])) || t[s] == '+' ||
                          t[s] == '.' || t[s] == '-'))
    ++s;
  return s > 0 && std::isalpha(static_cast<unsigned char>(t[0])) && t.compare(s, 3, "://") == 0;
}

bool IsPostgresUri(const std::string& t) {
  std::string head;
  for (char c : t.substr(0, 13))
    head += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head.rfind("postgresql://", 0) == 0 || head.rfind("postgres://", 0) == 0;
}

// libpq's own "host=/run/postgresql dbname=kunden user=anna": libpq reads it and
// knows every keyword in it.
bool IsLibpqText(const std::string& t) {
  if (t.find('=') == std::string::npos) return false;
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(t.c_str(), &error);
  if (error) PQfreemem(error);
  if (!options) return false;
  PQconninfoFree(options);
  return true;
}

// "Key=Value;...": a name of letters, digits, blanks or "_" before the first "=".
// A file name of that shape ("a=b.db") is written with a folder ("./a=b.db").
bool IsKeyValueText(const std::string& t) {
  const size_t eq = t.find('=');
  if (eq == std::string::npos || eq == 0 || !std::isalpha(static_cast<unsigned char>(t[0])))
    return false;
  for (size_t i = 0; i < eq; ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (!std::isalnum(c) && c != ' ' && c != '_' && c != '\t') return false;
  }
  return true;
}

}  // namespace

bool IsServerConnectionString(const std::string& text) {
  const std::string t = Trimmed(text);
  std::string head;
  for (char c : t.substr(0, 9))
    head += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return IsPostgresUri(t) || head.rfind("provider=", 0) == 0 || IsLibpqText(t);
}

std::string ConnectionStringFor(const std::string& argument) {
  const std::string t = Trimmed(argument);
  if (t.empty()) return std::string();
  if (IsUri(t)) return t;
  if (IsLibpqText(t)) {
    std::string quoted;
    for (char c : t) {
      quoted += c;
      if (c == '"') quoted += '"';
    }
    return "Provider=PostgreSQL;Data Source=\"" + quoted + "\"";
  }
  if (IsKeyValueText(t)) return t;
  return std::string();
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

Timeouts SessionTimeouts(const data::ConnectionProperties& props) {
  Timeouts t;
  for (const auto& [key, value] : props.Items()) {
    const std::string k = Compact(key);
    if (k != "locktimeout" && k != "statementtimeout") continue;
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || errno != 0 || n < 0 || n > 86400) {
      throw VMError(errc::kInvalidArgument, kSource,
                    "Die Angabe \"" + key +
                        "\" im Verbindungstext erwartet Sekunden von 0 bis 86400 (0 = ohne "
                        "Grenze), nicht \"" +
                        value + "\".");
    }
    (k == "locktimeout" ? t.lockSeconds : t.statementSeconds) = static_cast<int>(n);
  }
  return t;
}

std::string WithTimeouts(const std::string& connectionString, int lockSeconds,
                         int statementSeconds) {
  data::ConnectionProperties props;
  try {
    props = data::ConnectionProperties::Parse(connectionString);
  } catch (const VMError&) {
    return connectionString;  // opening it says what is wrong
  }
  const std::string provider = Compact(props.Get("Provider"));
  if (provider != "postgresql" && provider != "postgres" && provider != "pgsql")
    return connectionString;
  bool lock = false, statement = false;
  for (const auto& [key, value] : props.Items()) {
    lock = lock || Compact(key) == "locktimeout";
    statement = statement || Compact(key) == "statementtimeout";
  }
  if (lock && statement) return connectionString;
  if (!lock) props.Set("Lock Timeout", std::to_string(lockSeconds));
  if (!statement) props.Set("Statement Timeout", std::to_string(statementSeconds));
  std::string out;
  for (const auto& [key, value] : props.Items()) {
    std::string quoted;
    for (char c : value) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    out += (out.empty() ? "" : ";") + key + "=\"" + quoted + "\"";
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
    } else if (k == "locktimeout" || k == "statementtimeout") {
      continue;  // the session's own settings (SessionTimeouts)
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
                        "Port, Database, User ID, Password, Connect Timeout, Lock Timeout, "
                        "Statement Timeout, SSL Mode und Data Source).");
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
