#ifndef RUNNER_MY_APPLICATION_H_
#define RUNNER_MY_APPLICATION_H_

#include <gtk/gtk.h>

G_DECLARE_FINAL_TYPE(MyApplication, my_application, MY, APPLICATION, GtkApplication)

/**
 * my_application_new:
 *
 * Creates the desktop application object: a non-unique GtkApplication that
 * opens one window holding the toolkit view of the compiled application.
 *
 * Returns: a new #MyApplication.
 */
MyApplication* my_application_new(void);

#endif  // RUNNER_MY_APPLICATION_H_
