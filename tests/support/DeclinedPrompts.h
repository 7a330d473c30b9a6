// Every Yes/No prompt the library shows while one of these lives is answered No, so that tests of
// what a declined report does run without a player. On Linux there is no display meanwhile (the
// prompt then answers No at once); Windows always has a desktop, so a watcher answers each message
// box of this process with No as soon as it is up.
#ifndef FENWIX_TESTS_SUPPORT_DECLINED_PROMPTS_H
#define FENWIX_TESTS_SUPPORT_DECLINED_PROMPTS_H

#include <memory>

namespace fenwix_test {

class DeclinedPrompts {
public:
    DeclinedPrompts();
    ~DeclinedPrompts();
    DeclinedPrompts(const DeclinedPrompts&) = delete;
    DeclinedPrompts& operator=(const DeclinedPrompts&) = delete;

private:
    // What each system keeps while the prompts are declined.
    struct Decline;
    std::unique_ptr<Decline> decline_;
};

}  // namespace fenwix_test

#endif
