#pragma once
// The mail exchange in the service's mail area: the waiting mail read into
// CISMAIL.MES (each retrieval under its SOM block), binary letters
// downloaded by B+ into files of their own, each letter deleted on the
// service only once it is safely stored (else saved there), and then the
// outbox CISMAIL.REP sent: composed mail with its recipients and receipt,
// and files sent as mail (uploaded by B+).
//
// The outbox keeps a resume mark (CISMAIL.FLG) while it is sent, so mail
// already sent is not sent again after an abort; an entry the service
// refuses stays in CISMAIL.REP for the next run.

#include <cstdint>
#include <string_view>

namespace kv {

class SessionWindow;

// The whole exchange: retrieval (when the log-on saw the mail notice or the
// log-on is brief), then the outbox (when CISMAIL.REP exists). May leave
// through the window's abort point like any wait.
void ExchangeMail(SessionWindow& w);

// Sends CISMAIL.REP from the mail prompt; the DOS error (0: done).
uint16_t SendOutboxMail(SessionWindow& w);

// One recipient line at the recipient question: all but the last end in
// ";" and are followed by the service's question for one more.
void SendRecipient(std::string_view text, bool isLast, SessionWindow& w);

// The mail pass (/PM): the exchange and its activity-log line, when there
// is mail to exchange.
void MailPass(SessionWindow& w);

}  // namespace kv
