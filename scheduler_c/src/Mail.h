/* Mail notices. A mail is a line written to standard output; nothing is handed to a mail transport. */
#ifndef MAIL_H
#define MAIL_H

#ifdef __cplusplus
extern "C" {
#endif

/* Writes "\n...Sending Mail To: <address>---Body: \t'<message>'..." to standard output
 * and flushes it. Both texts are printed as they are, '%' signs included, and stay the caller's. */
void send_mail(const char *address, const char *message);

#ifdef __cplusplus
}
#endif

#endif /* MAIL_H */
