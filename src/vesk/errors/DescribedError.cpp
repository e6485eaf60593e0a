/*
 * Carries a title and optional description beside the base error's message, and passes directly
 * shown errors to ErrorReporter without building an exception.
 */
#include "vesk/errors/DescribedError.hpp"

#include "vesk/errors/ErrorReporter.hpp"

namespace vesk::errors {

DescribedError::DescribedError(const std::string& message, std::string title,
                               std::optional<std::string> description)
    : engine::Error(message), title_(std::move(title)), description_(std::move(description))
{
}

std::string DescribedError::toString() const
{
    // A missing description prints as null, so it reads the same as a description holding that
    // word.
    return "message: " + std::string(what()) + ", title: " + title_ +
           ", description: " + description_.value_or("null");
}

void DescribedError::show(const std::string& message, const std::string& title,
                          const std::optional<std::string>& description, std::function<void()> callback)
{
    ErrorReporter::showError(message, title, description, std::move(callback));
}

} // namespace vesk::errors
