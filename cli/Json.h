#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pld {

// The bytes of the servers' files (their code page) as a JSON string in UTF-8.
std::string JsonString(std::string_view text);

// Elements already in JSON form as one array.
std::string JsonArray(const std::vector<std::string>& elements);

// Writes one JSON object into a string: "{" now, "}" when it goes.
class JsonObject {
public:
    explicit JsonObject(std::string& out) : m_out(out) { m_out += '{'; }
    ~JsonObject() { m_out += '}'; }
    JsonObject(const JsonObject&) = delete;
    JsonObject& operator=(const JsonObject&) = delete;

    void Member(std::string_view name, std::string_view value) { Name(name) += JsonString(value); }
    void Member(std::string_view name, const char* value) { Member(name, std::string_view(value)); }
    template <std::integral Number>
        requires(!std::same_as<Number, bool>)
    void Member(std::string_view name, Number value)
    {
        Name(name) += std::to_string(value);
    }
    void Member(std::string_view name, bool value) { Name(name) += value ? "true" : "false"; }
    // A value already in JSON form (an object or array built apart).
    void Raw(std::string_view name, std::string_view json) { Name(name) += json; }
    template <typename Container>
    void Array(std::string_view name, const Container& values)
    {
        std::vector<std::string> elements;
        for (const auto& value : values) {
            if constexpr (std::is_convertible_v<decltype(value), std::string_view>)
                elements.push_back(JsonString(value));
            else
                elements.push_back(std::to_string(value));
        }
        Raw(name, JsonArray(elements));
    }

private:
    std::string& Name(std::string_view name);

    std::string& m_out;
    bool m_bFirst = true;
};

} // namespace pld
