#pragma once
// A refresh that lets window messages run (a long list, a message box): a
// request made while it runs is not run inside it, where it would refill a
// grid half way through being filled, but once more right after it.
namespace pellory::ledger {

class RefreshLoop {
public:
    // Runs pass, again while a call from inside asked for it; after the last
    // pass (or the one that threw) runs after. A call from inside a pass only
    // asks for one more pass and returns.
    template <class Pass, class After>
    void Run(Pass&& pass, After&& after)
    {
        if (running_) {
            again_ = true;
            return;
        }
        running_ = true;
        struct Done {
            RefreshLoop* loop;
            After& after;
            ~Done()
            {
                after();
                loop->running_ = false;
            }
        } done{this, after};
        do {
            again_ = false;
            pass();
        } while (again_);
    }

    bool Running() const { return running_; }

private:
    bool running_ = false;
    bool again_ = false;
};

} // namespace pellory::ledger
